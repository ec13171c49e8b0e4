#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <absl/time/time.h>

#include "core/common/context.h"

namespace zem::notify {

// A pending one-shot timer.
class Timer {
 public:
  virtual ~Timer() = default;
  // The callback will not start after this returns; one that already started runs to its end.
  virtual void Stop() = 0;
};

// Where the watchers' one-shot timers run. The callback gets the timer's own context, which ends when
// `ctx` ends, the timer is stopped or the scheduler goes away; requests made from it should use it.
class Scheduler {
 public:
  virtual ~Scheduler() = default;
  // Runs `fn` once after `delay` unless the timer is stopped or `ctx` ends first.
  virtual std::unique_ptr<Timer> After(const Context& ctx, absl::Duration delay,
                                       std::function<void(const Context&)> fn) = 0;
};

// Real timers: each waits and then runs on a thread of its own, so a slow check never delays another
// session's timer. Destroying the scheduler ends every timer's context and waits for running callbacks;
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

// Timers that fire only when told to, on the caller's thread: for tests that must not sleep.
class ManualScheduler : public Scheduler {
 public:
  std::unique_ptr<Timer> After(const Context& ctx, absl::Duration delay,
                               std::function<void(const Context&)> fn) override;

  // Timers neither fired, stopped nor ended by their context.
  size_t Pending() const;
  // The delays of the pending timers, in the order they were started.
  std::vector<absl::Duration> PendingDelays() const;
  // Every timer ever started.
  size_t Started() const;
  // Runs every pending timer once; returns how many ran.
  size_t FireAll();

 private:
  struct Slot {
    Context ctx;
    absl::Duration delay;
    std::function<void(const Context&)> fn;
    std::atomic<bool> stopped{false};
    bool fired = false;
  };
  class ManualTimer;
  static bool pending(const Slot& slot);

  mutable std::mutex mu_;
  std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace zem::notify
