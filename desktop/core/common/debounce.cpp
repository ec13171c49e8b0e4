/*
 * Keeps at most one scheduled timer per object, under a mutex. Each Arm stops the timer before it
 * and starts a new one with the full delay.
 */
#include "core/common/debounce.h"

#include <utility>

#include "core/common/thread_scheduler.h"

namespace zem {

Debounce::Debounce(Context ctx, std::shared_ptr<Scheduler> scheduler, absl::Duration delay,
                   std::function<void(const Context&)> fn)
    : ctx_(std::move(ctx)),
      scheduler_(scheduler ? std::move(scheduler) : DefaultScheduler()),
      delay_(delay),
      fn_(std::move(fn)) {}

Debounce::~Debounce() {
  std::lock_guard lk(mu_);
  // Stop does not wait for a callback that has already started, so what the callback captures must
  // outlive that run.
  if (timer_) timer_->Stop();
}

void Debounce::Arm() {
  std::lock_guard lk(mu_);
  if (ctx_.Done()) return;
  if (timer_) timer_->Stop();
  // fn_ is passed as a copy, so it is still there for the next Arm.
  timer_ = scheduler_->After(ctx_, delay_, fn_);
}

}  // namespace zem
