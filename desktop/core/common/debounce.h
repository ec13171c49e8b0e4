#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include <absl/time/time.h>

#include "core/common/context.h"
#include "core/common/scheduler.h"

namespace zem {

// A trailing debounce on a context: every Arm restarts one pending timer, so a burst of calls closer
// together than the delay runs `fn` once, the delay after the last call. Nothing runs once the context
// has ended. The callback gets the timer's context.
class Debounce {
 public:
  // DefaultScheduler() when `scheduler` is empty.
  Debounce(Context ctx, std::shared_ptr<Scheduler> scheduler, absl::Duration delay,
           std::function<void(const Context&)> fn);
  ~Debounce();
  Debounce(const Debounce&) = delete;
  Debounce& operator=(const Debounce&) = delete;

  void Arm();

 private:
  Context ctx_;
  std::shared_ptr<Scheduler> scheduler_;
  absl::Duration delay_;
  std::function<void(const Context&)> fn_;
  std::mutex mu_;
  std::unique_ptr<Timer> timer_;
};

}  // namespace zem
