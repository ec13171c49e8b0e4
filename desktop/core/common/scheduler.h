#pragma once

#include <functional>
#include <memory>

#include <absl/time/time.h>

#include "core/common/context.h"

namespace zem {

// Delayed one-shot work, for owners that must not sleep on their caller's thread:
//
//   std::unique_ptr<Timer> t = scheduler->After(ctx, absl::Seconds(1), [](const Context& c) { Look(c); });
//   t->Stop();
//
// ThreadScheduler (thread_scheduler.h) runs them for real; tests fire them by hand.

// A pending one-shot timer.
class Timer {
 public:
  virtual ~Timer() = default;
  // The callback will not start after this returns; one that already started runs to its end.
  virtual void Stop() = 0;
};

// Where one-shot timers run. The callback gets the timer's own context, which ends when `ctx` ends, the
// timer is stopped or the scheduler goes away; requests made from it should use it.
class Scheduler {
 public:
  virtual ~Scheduler() = default;
  // Runs `fn` once after `delay` unless the timer is stopped or `ctx` ends first.
  virtual std::unique_ptr<Timer> After(const Context& ctx, absl::Duration delay,
                                       std::function<void(const Context&)> fn) = 0;
};

}  // namespace zem
