#pragma once

#include <functional>
#include <memory>
#include <string>

#include <absl/time/time.h>

#include "notify/diagnostic_log.h"
#include "notify/notifier_slot.h"
#include "notify/timers.h"

namespace zem::notify {

// How long a watcher waits after the last event before it looks.
inline constexpr absl::Duration kSettleDelay = absl::Milliseconds(1500);

// What a session's watcher asks of the service. Each hook is called from the watcher's timer task
// with no lock of the watcher held, so it may take the service lock; none may be left empty except
// where noted.
struct WatcherHooks {
  // The `me` of the service's current session; empty text while none is open.
  std::function<std::string()> ownAddress;
  // True when the main window exists and has the keyboard focus. Empty: there is no window.
  std::function<bool()> windowFocused;
  // True when the account registry holds more than one account. Empty: one account.
  std::function<bool()> severalAccounts;
  // The program's notification facility (see startNotifications); none shows nothing.
  std::shared_ptr<NotifierSlot> notifier;
  // Diagnostic lines; LogLine when empty.
  LogSink log;
  // Where the debounce timers run; DefaultScheduler() when empty. A service that owns one and destroys
  // it after shut-down knows no check outlives it.
  std::shared_ptr<Scheduler> scheduler;
  absl::Duration delay = kSettleDelay;
};

// A trailing debounce on a session's context: every Arm restarts one pending timer, so a burst of
// calls closer together than the delay runs `fn` once, the delay after the last call. Nothing runs
// once the context has ended. The callback gets the timer's context.
class Debounce {
 public:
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

// The debounce of a watcher whose core keeps `hooks`: takes the scheduler out of them first. A pending timer
// holds the core, so a core that owned a scheduler which keeps its timers (as tests' manual one does) would
// close a reference cycle.
std::unique_ptr<Debounce> DebounceFor(const Context& ctx, WatcherHooks& hooks,
                                      std::function<void(const Context&)> fn);

}  // namespace zem::notify
