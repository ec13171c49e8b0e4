/*
 * Records timers instead of running them. After stores a slot shared with the returned timer, Stop
 * marks it, and FireAll runs the slots still pending on the calling thread.
 */
#include "testsupport/manual_scheduler.h"

#include <utility>

namespace zem::testing {

class ManualScheduler::ManualTimer : public Timer {
 public:
  explicit ManualTimer(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
  void Stop() override { slot_->stopped.store(true); }

 private:
  std::shared_ptr<Slot> slot_;
};

bool ManualScheduler::pending(const Slot& slot) {
  // fired is read and written under mu_, while stopped is atomic because Stop takes no lock.
  return !slot.fired && !slot.stopped.load() && !slot.ctx.Done();
}

std::unique_ptr<Timer> ManualScheduler::After(const Context& ctx, absl::Duration delay,
                                              std::function<void(const Context&)> fn) {
  auto slot = std::make_shared<Slot>();
  slot->ctx = ctx.WithCancel();
  slot->delay = delay;
  slot->fn = std::move(fn);
  std::lock_guard lk(mu_);
  // Slots are never removed, which is why Started can return the list's size.
  slots_.push_back(slot);
  return std::make_unique<ManualTimer>(slot);
}

size_t ManualScheduler::Pending() const {
  std::lock_guard lk(mu_);
  size_t n = 0;
  for (const auto& s : slots_) n += pending(*s) ? 1 : 0;
  return n;
}

std::vector<absl::Duration> ManualScheduler::PendingDelays() const {
  std::lock_guard lk(mu_);
  std::vector<absl::Duration> out;
  for (const auto& s : slots_) {
    if (pending(*s)) out.push_back(s->delay);
  }
  return out;
}

size_t ManualScheduler::Started() const {
  std::lock_guard lk(mu_);
  return slots_.size();
}

size_t ManualScheduler::FireAll() {
  std::vector<std::shared_ptr<Slot>> due;
  {
    std::lock_guard lk(mu_);
    for (const auto& s : slots_) {
      if (pending(*s)) {
        // Marked before the callback runs, so a FireAll made from inside a callback does not run
        // it again.
        s->fired = true;
        due.push_back(s);
      }
    }
  }
  // Outside the lock: a callback may start new timers.
  for (const auto& s : due) s->fn(s->ctx);
  return due.size();
}

}  // namespace zem::testing
