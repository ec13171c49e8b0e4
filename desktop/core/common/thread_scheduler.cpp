/*
 * Runs each timer as a thread sleeping on a child context. Stopping a timer, ending its parent
 * context or destroying the scheduler all cancel that child, which wakes the sleep early. Finished
 * threads stay listed until the next After or the destructor joins them.
 */
#include "core/common/thread_scheduler.h"

#include <utility>

namespace zem {

namespace {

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
    entries.swap(entries_);
  }
  // All contexts are cancelled before the first join, so the threads wind down together. The joins
  // happen without mu_.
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

// The caller must hold mu_.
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
  // Stop cancels this child only, so the caller's context and its other timers go on.
  Context timer_ctx = ctx.WithCancel();
  std::lock_guard lk(mu_);
  if (closing_) {
    timer_ctx.Cancel();
    return std::make_unique<ContextTimer>(timer_ctx);
  }
  reapLocked();
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread t([timer_ctx, delay, fn = std::move(fn), done] {
    if (timer_ctx.SleepFor(delay)) fn(timer_ctx);
    // Set last, so that reaping never waits for a callback. The flag is shared because a detached
    // thread can outlive its entry.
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

}  // namespace zem
