#pragma once

#include <httplib.h>

#include <functional>
#include <utility>

#include "core/common/work_pool.h"

namespace zem {

// An HTTP server's connections on a WorkPool: each open event stream and each kept-alive connection holds a
// thread for as long as it lasts, so a fixed small pool stops answering once that many clients wait, and a
// large fixed one costs every start its threads. Header-only, so that only its users link the HTTP library.
class HttpWorkQueue : public httplib::TaskQueue {
 public:
  explicit HttpWorkQueue(size_t cap, absl::Duration idle_exit = absl::InfiniteDuration())
      : pool_(cap, idle_exit) {}

  void enqueue(std::function<void()> job) override { pool_.Run(std::move(job)); }
  // Runs what is queued, then ends the threads.
  void shutdown() override { pool_.Shutdown(); }

  const WorkPool& pool() const { return pool_; }

 private:
  WorkPool pool_;
};

}  // namespace zem
