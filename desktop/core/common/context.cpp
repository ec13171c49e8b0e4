/*
 * Implements cancellation and waiting on a mutex-guarded state shared by the copies of a context.
 * A child hooks a callback into its parent, so a cancel passes down the tree on the cancelling
 * thread. A deadline is instead copied into the child and compared with the clock when somebody
 * asks. A notification has a state of its own and borrows a context's callback to wake its waiters
 * on a cancel.
 */
#include "core/common/context.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace zem {

struct ContextState {
  std::mutex mu;
  std::condition_variable cv;
  std::optional<Error> err;
  std::optional<absl::Time> deadline;
  uint64_t next_id = 1;
  std::map<uint64_t, std::function<void()>> callbacks;
  // Unhooks this state from its parent when it goes away.
  Context::Registration parent_link;

  void cancel(Error error) {
    // Callbacks are swapped out under the lock, so each runs at most once, and run after it is
    // released: a child's callback locks this same mutex to read the error, which would deadlock
    // otherwise.
    std::map<uint64_t, std::function<void()>> run;
    {
      std::lock_guard<std::mutex> lock(mu);
      if (err) return;
      err = std::move(error);
      run.swap(callbacks);
    }
    cv.notify_all();
    for (auto& [id, fn] : run) fn();
  }

  // The caller must hold mu. An expired deadline is worked out on each call and not stored, so it
  // runs no callbacks; a stored error takes precedence.
  std::optional<Error> errLocked() const {
    if (err) return err;
    if (deadline && absl::Now() >= *deadline) {
      return Error{ErrorKind::DeadlineExceeded, kContextDeadlineExceeded, 0};
    }
    return std::nullopt;
  }
};

Context::Context() : state_(std::make_shared<ContextState>()) {}

Context Context::WithCancel() const {
  auto child = std::make_shared<ContextState>();
  {
    std::lock_guard<std::mutex> lock(state_->mu);
    child->deadline = state_->deadline;
  }
  // Weak on purpose: the child's parent_link owns the parent's state, so a callback owning the
  // child would close a cycle and neither would be freed.
  std::weak_ptr<ContextState> weak = child;
  child->parent_link = OnCancel([weak, parent = std::weak_ptr<ContextState>(state_)] {
    auto c = weak.lock();
    auto p = parent.lock();
    if (!c || !p) return;
    std::optional<Error> e;
    {
      std::lock_guard<std::mutex> lock(p->mu);
      e = p->err;
    }
    if (e) c->cancel(*e);
  });
  // OnCancel refuses only when an error is stored. A parent whose deadline has merely passed still
  // registers, and the child reports the expiry from its copied deadline.
  if (!child->parent_link) {
    // The parent had already ended: so has the child, for the same reason.
    if (auto e = Err()) {
      if (e->kind == ErrorKind::Cancelled) child->cancel(*e);
    }
  }
  return Context(std::move(child));
}

Context Context::WithDeadline(absl::Time deadline) const {
  Context child = WithCancel();
  std::lock_guard<std::mutex> lock(child.state_->mu);
  auto& d = child.state_->deadline;
  // A child can shorten the time but not extend it: with 5 s left on the parent, a 10 s timeout
  // still ends after 5 s.
  d = d ? std::min(*d, deadline) : deadline;
  return child;
}

void Context::Cancel(std::string reason) const {
  state_->cancel(Error{ErrorKind::Cancelled, std::move(reason), 0});
}

std::optional<Error> Context::Err() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->errLocked();
}

std::optional<absl::Time> Context::Deadline() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->deadline;
}

Context::Registration::Registration(std::shared_ptr<ContextState> state, uint64_t id)
    : state_(std::move(state)), id_(id) {}

Context::Registration::Registration(Registration&& other) noexcept
    : state_(std::move(other.state_)), id_(other.id_) {
  other.state_.reset();
}

Context::Registration& Context::Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    // Takes over the old registration, whose destructor unhooks its callback at the end of this
    // block.
    Registration old(std::move(*this));
    state_ = std::move(other.state_);
    id_ = other.id_;
    other.state_.reset();
  }
  return *this;
}

Context::Registration::~Registration() {
  if (!state_) return;
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->callbacks.erase(id_);
}

Context::Registration Context::OnCancel(std::function<void()> fn) const {
  std::lock_guard<std::mutex> lock(state_->mu);
  if (state_->err) return Registration();
  uint64_t id = state_->next_id++;
  state_->callbacks.emplace(id, std::move(fn));
  return Registration(state_, id);
}

bool Context::SleepFor(absl::Duration d) const {
  const absl::Time until = absl::Now() + d;
  std::unique_lock<std::mutex> lock(state_->mu);
  while (true) {
    if (state_->errLocked()) return false;
    const absl::Time now = absl::Now();
    if (now >= until) return true;
    absl::Time wake = until;
    // With a 10 s sleep and 2 s to the deadline, this wakes after 2 s and the check above returns
    // false.
    if (state_->deadline) wake = std::min(wake, *state_->deadline);
    state_->cv.wait_until(lock, absl::ToChronoTime(wake));
  }
}

struct Notification::State {
  std::mutex mu;
  std::condition_variable cv;
  bool notified = false;
};

Notification::Notification() : state_(std::make_shared<State>()) {}

void Notification::Notify() {
  // Wakes the waiters before unlocking: a waiter may destroy the notification as soon as it sees the flag.
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->notified = true;
  state_->cv.notify_all();
}

bool Notification::HasBeenNotified() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->notified;
}

bool Notification::WaitForNotification(const Context& ctx) const {
  auto reg = ctx.OnCancel([s = state_] {
    // Taking the lock keeps a cancel from slipping between a waiter's Done check and its wait,
    // where the wake-up would be lost.
    std::lock_guard<std::mutex> lock(s->mu);
    s->cv.notify_all();
  });
  const std::optional<absl::Time> deadline = ctx.Deadline();
  std::unique_lock<std::mutex> lock(state_->mu);
  while (!state_->notified) {
    if (ctx.Done()) return false;
    if (deadline) {
      // A passing deadline runs no callback, so the wait itself has to be timed.
      state_->cv.wait_until(lock, absl::ToChronoTime(*deadline));
    } else {
      state_->cv.wait(lock);
    }
  }
  return true;
}

}  // namespace zem
