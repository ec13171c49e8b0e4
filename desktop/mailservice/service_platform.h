#pragma once

#include <functional>
#include <memory>
#include <string>

#include <absl/time/time.h>

#include "core/accounts/secret_backend.h"
#include "core/client/transfer_engine.h"
#include "core/common/result.h"
#include "core/common/scheduler.h"
#include "platform/badge_surface.h"
#include "platform/notifier.h"
#include "platform/shell.h"

namespace zem::mailservice {

// What the service is given by the program that hosts it. Every part may be left empty: no shell
// means events are dropped and dialogs fail, no secrets means tokens live in memory only.
struct Platform {
  std::shared_ptr<platform::Shell> shell;
  std::shared_ptr<accounts::SecretBackend> secrets;
  std::shared_ptr<platform::Notifier> notifier;
  std::shared_ptr<platform::BadgeSurface> badge;
  std::shared_ptr<client::TransferEngine> http;  // the process's engine when empty
  std::function<absl::Time()> now;               // the system clock when empty
  std::function<absl::TimeZone()> zone;          // the local zone when empty
  std::function<Result<std::string>()> hostName;
  // Where the watchers' debounce timers run; timer threads of the service's own when empty.
  std::shared_ptr<Scheduler> timers;
};

}  // namespace zem::mailservice
