#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/accounts/account.h"
#include "core/client/client.h"
#include "core/common/context.h"
#include "core/models/discussions.h"

namespace zem::mailservice {

// One of a session's watchers as the stream handler sees it: Arm only starts its short timer, so the
// stream is never held up.
class SessionWatcher {
 public:
  virtual ~SessionWatcher() = default;
  virtual void Arm() = 0;
};

struct SessionWatchers {
  std::unique_ptr<SessionWatcher> inbox;
  std::unique_ptr<SessionWatcher> discussions;
};

// What a watcher factory is told about the session it builds watchers for. The context ends with the
// session; the client is the session's own.
struct WatchedSession {
  accounts::Account account;
  std::shared_ptr<client::Client> client;
  Context ctx;
};
using WatcherFactory = std::function<SessionWatchers(const WatchedSession&)>;

// The current account's live state, built whole by MailService::open and replaced whole.
struct Session {
  accounts::Account account;
  std::shared_ptr<client::Client> client;
  Context ctx;  // cancelling it is the session's stop
  SessionWatchers watchers;
  // Guarded by the service lock.
  std::string me;
  std::optional<std::vector<models::DirectoryEntry>> directory;

  void stop() const { ctx.Cancel(); }
};

}  // namespace zem::mailservice
