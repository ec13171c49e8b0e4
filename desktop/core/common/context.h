#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <absl/time/clock.h>
#include <absl/time/time.h>

#include "core/common/result.h"

namespace zem {

struct ContextState;

inline constexpr const char* kContextCanceled = "context canceled";
inline constexpr const char* kContextDeadlineExceeded = "context deadline exceeded";

// A cancellation token passed to every call that may block. Copies share one state; a context
// made from another ends when its parent ends. Cancelling is immediate and wakes every wait;
// a deadline is observed by waits and by whoever reads it (the HTTP engine uses it as a time-out).
class Context {
 public:
  // A context that never ends (until Cancel is called on it).
  Context();
  static Context Background() { return Context(); }

  Context WithCancel() const;
  Context WithDeadline(absl::Time deadline) const;
  Context WithTimeout(absl::Duration timeout) const { return WithDeadline(absl::Now() + timeout); }

  // Ends this context and every context made from it. The first cancellation wins.
  void Cancel(std::string reason = kContextCanceled) const;

  bool Done() const { return Err().has_value(); }
  // Cancelled (with the reason given to Cancel) or DeadlineExceeded; none while still running.
  std::optional<Error> Err() const;
  std::optional<absl::Time> Deadline() const;

  // Runs `fn` once when the context is cancelled, on the cancelling thread. A passed deadline
  // does not run it. Returns an empty registration (and never runs `fn`) when the context has
  // already ended. `fn` may still run shortly after its registration is dropped, so it must own
  // whatever it touches.
  class Registration {
   public:
    Registration() = default;
    Registration(Registration&& other) noexcept;
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration();
    explicit operator bool() const { return state_ != nullptr; }

   private:
    friend class Context;
    Registration(std::shared_ptr<ContextState> state, uint64_t id);
    std::shared_ptr<ContextState> state_;
    uint64_t id_ = 0;
  };
  [[nodiscard]] Registration OnCancel(std::function<void()> fn) const;

  // Sleeps for `d` unless the context ends first. Returns true when the whole time passed.
  bool SleepFor(absl::Duration d) const;

 private:
  explicit Context(std::shared_ptr<ContextState> state) : state_(std::move(state)) {}
  std::shared_ptr<ContextState> state_;
};

// A one-shot signal that many threads can wait for, each for as long as its own context allows.
class Notification {
 public:
  Notification();
  void Notify();
  bool HasBeenNotified() const;
  // True once notified; false when `ctx` ended first.
  bool WaitForNotification(const Context& ctx) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace zem
