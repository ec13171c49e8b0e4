#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/common/scheduler.h"

namespace zem {

// Real timers: each waits and then runs on a thread of its own, so a slow callback never delays another
// owner's timer. Destroying the scheduler ends every timer's context and waits for running callbacks;
// the owner should destroy it without holding any lock a callback may take.
class ThreadScheduler : public Scheduler {
 public:
  ThreadScheduler() = default;
  ~ThreadScheduler() override;
  ThreadScheduler(const ThreadScheduler&) = delete;
  ThreadScheduler& operator=(const ThreadScheduler&) = delete;

  std::unique_ptr<Timer> After(const Context& ctx, absl::Duration delay,
                               std::function<void(const Context&)> fn) override;

  // Threads not yet joined: running, waiting, or finished since the last After.
  size_t Threads() const;

 private:
  struct Entry {
    std::thread thread;
    Context ctx;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void reapLocked();

  mutable std::mutex mu_;
  bool closing_ = false;
  std::vector<Entry> entries_;
};

// The process's ThreadScheduler, for owners that bring none.
std::shared_ptr<Scheduler> DefaultScheduler();

}  // namespace zem
