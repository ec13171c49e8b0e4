#pragma once

#include <functional>
#include <memory>
#include <string>

#include <absl/time/time.h>

#include "core/common/log.h"
#include "core/common/scheduler.h"
#include "notify/notifier_slot.h"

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

}  // namespace zem::notify
