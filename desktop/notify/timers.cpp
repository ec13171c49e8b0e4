/*
 * Runs one-shot callbacks either on real threads or by hand. Both schedulers derive a context for
 * each timer from the caller's and pass it to the callback. A real timer is stopped by cancelling
 * that context, which its thread is sleeping on; a manual one by a flag in a slot shared with its
 * handle. Each scheduler's mutex guards its list and is released before callbacks are waited for
 * or fired.
 */
#include "notify/timers.h"

#include <utility>

namespace zem::notify {

namespace {

// Holds a copy of the timer's context. Destroying the handle does not call Stop, so a dropped
// timer still fires.
class ContextTimer : public Timer {
 public:
  explicit ContextTimer(Context ctx) : ctx_(std::move(ctx)) {}
  void Stop() override { ctx_.Cancel(); }

 private:
  Context ctx_;
};

}  // namespace

ThreadScheduler::~ThreadScheduler() {
  std::vector<Entry> entries;
  {
    std::lock_guard lk(mu_);
    closing_ = true;
    // The list is taken out so that the joins below run without mu_, which a running callback
    // needs if it calls After. Such a call then sees closing_ and gets a cancelled timer, not a
    // thread that nobody would join.
    entries.swap(entries_);
  }
  // Cancel every context before the first join, so that all sleepers wake together and no join
  // waits out a delay.
  for (auto& e : entries) e.ctx.Cancel();
  for (auto& e : entries) {
    // A callback that drops the scheduler's last owner cannot wait for itself.
    if (e.thread.get_id() == std::this_thread::get_id()) {
      e.thread.detach();
    } else {
      e.thread.join();
    }
  }
}

// The caller holds mu_. The join must precede the erase, because destroying a std::thread that is
// still joinable terminates the program.
void ThreadScheduler::reapLocked() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->done->load()) {
      it->thread.join();  // it has returned from its body already
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

std::unique_ptr<Timer> ThreadScheduler::After(const Context& ctx, absl::Duration delay,
                                              std::function<void(const Context&)> fn) {
  Context timer_ctx = ctx.WithCancel();
  std::lock_guard lk(mu_);
  if (closing_) {
    timer_ctx.Cancel();
    return std::make_unique<ContextTimer>(timer_ctx);
  }
  reapLocked();
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread t([timer_ctx, delay, fn = std::move(fn), done] {
    // done is set whether or not fn ran, so stopped timers are reaped too.
    if (timer_ctx.SleepFor(delay)) fn(timer_ctx);
    done->store(true);
  });
  entries_.push_back(Entry{std::move(t), timer_ctx, done});
  return std::make_unique<ContextTimer>(timer_ctx);
}

size_t ThreadScheduler::Threads() const {
  std::lock_guard lk(mu_);
  return entries_.size();
}

std::shared_ptr<Scheduler> DefaultScheduler() {
  static const std::shared_ptr<Scheduler> scheduler = std::make_shared<ThreadScheduler>();
  return scheduler;
}

class ManualScheduler::ManualTimer : public Timer {
 public:
  explicit ManualTimer(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
  void Stop() override { slot_->stopped.store(true); }

 private:
  std::shared_ptr<Slot> slot_;
};

// The caller holds mu_, which guards fired. stopped is atomic because Stop sets it without the
// lock.
bool ManualScheduler::pending(const Slot& slot) {
  return !slot.fired && !slot.stopped.load() && !slot.ctx.Done();
}

std::unique_ptr<Timer> ManualScheduler::After(const Context& ctx, absl::Duration delay,
                                              std::function<void(const Context&)> fn) {
  auto slot = std::make_shared<Slot>();
  slot->ctx = ctx.WithCancel();
  slot->delay = delay;
  slot->fn = std::move(fn);
  std::lock_guard lk(mu_);
  // Slots stay in the list after firing or stopping, which is why Started can return its size.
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
        // Marked under the lock before the callback runs, so a FireAll called from a callback
        // cannot run it twice.
        s->fired = true;
        due.push_back(s);
      }
    }
  }
  // Outside the lock: a callback may start new timers.
  for (const auto& s : due) s->fn(s->ctx);
  return due.size();
}

}  // namespace zem::notify
