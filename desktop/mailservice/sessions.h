#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/accounts/account.h"
#include "core/accounts/registry.h"
#include "core/client/client.h"
#include "core/common/result.h"
#include "core/common/scheduler.h"
#include "core/models/discussions.h"
#include "mailservice/service_platform.h"
#include "mailservice/session.h"
#include "notify/dock_badge.h"
#include "notify/notifier_slot.h"
#include "notify/watcher_hooks.h"

namespace zem::mailservice {

// The current account's session and the work that outlives a call: opening and replacing a session,
// forgetting an account the server signed out, the tasks the service waits for when it closes, and the
// events raised to the interface. Only the current account has a session.
//
//   sessions.open(account);  // stops the session it replaces
//   auto email = sessions.withSession([](Session& s) -> Result<std::string> { return s.account.Email; });
class Sessions {
 public:
  // `registry` must outlive it; `badge` and `notifier` are shared with every session's watchers.
  Sessions(accounts::Registry& registry, Platform platform, std::shared_ptr<notify::DockBadge> badge,
           std::shared_ptr<notify::NotifierSlot> notifier);
  ~Sessions();
  Sessions(const Sessions&) = delete;
  Sessions& operator=(const Sessions&) = delete;

  // The current session, or the signed-out error.
  Result<std::shared_ptr<Session>> current() const;
  // Calls `fn` with the current session; without one, fails as signed out and never calls it.
  template <typename Fn>
  std::invoke_result_t<Fn&, Session&> withSession(Fn&& fn) const {
    auto session = current();
    if (!session.ok()) return std::move(session).error();
    return fn(**session);
  }
  // The current session's own address; empty text while none is open.
  std::string me() const;
  // Keeps the address the server gave for `session`, unless another session has replaced it.
  void setMe(const Session& session, const std::string& address);
  // The organisation directory kept for `session`, and keeping it.
  std::optional<std::vector<models::DirectoryEntry>> directory(const Session& session) const;
  void keepDirectory(Session& session, const std::vector<models::DirectoryEntry>& entries);

  // Makes `account`'s session the current one: its client, its watchers and its event stream.
  void open(const accounts::Account& account);
  // Deletes the account's credentials and registry entry, opens the next account if it was the current
  // one, and raises "accounts:changed" with `text`.
  void forget(const accounts::Account& account, const std::string& text);
  // Stops the current session's work; it stays recorded, so nothing is forgotten.
  void stop();
  // Stops the session, waits for every task and lets the session and the timers go. Nothing starts after.
  void close();

  // Runs `fn` on a task that close() waits for; nothing once closing.
  void startTask(std::function<void()> fn);
  // Raises a named event to the interface; dropped without a shell.
  void emit(std::string_view name, const nlohmann::ordered_json& payload) const;
  bool windowFocused() const;

 private:
  void onStreamEvent(const std::shared_ptr<Session>& session, const client::StreamEvent& event);
  notify::WatcherHooks watcherHooks() const;

  accounts::Registry& registry_;
  Platform platform_;
  std::shared_ptr<notify::DockBadge> badge_;
  std::shared_ptr<notify::NotifierSlot> notifier_;
  std::shared_ptr<Scheduler> timers_;

  mutable std::mutex mu_;  // the service lock: guards session_ and the session's me and directory
  std::shared_ptr<Session> session_;

  std::mutex tasks_mu_;
  bool closing_ = false;
  std::vector<std::thread> tasks_;
};

}  // namespace zem::mailservice
