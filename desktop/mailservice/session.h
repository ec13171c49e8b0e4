#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/accounts/account.h"
#include "core/client/client.h"
#include "core/common/context.h"
#include "core/models/discussions.h"
#include "notify/watcher.h"

namespace zem::mailservice {

// The current account's live state, built whole by Sessions::open and replaced whole.
struct Session {
  accounts::Account account;
  std::shared_ptr<client::Client> client;
  Context ctx;  // cancelling it is the session's stop
  // Both watch through the session's client and end with its context.
  std::unique_ptr<notify::Watcher> mailWatcher;
  std::unique_ptr<notify::Watcher> discussionWatcher;
  // Guarded by the service lock.
  std::string me;
  std::optional<std::vector<models::DirectoryEntry>> directory;

  void stop() const { ctx.Cancel(); }
};

}  // namespace zem::mailservice
