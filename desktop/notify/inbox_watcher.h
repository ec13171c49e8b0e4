#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/accounts/account.h"
#include "core/common/context.h"
#include "core/common/result.h"
#include "core/models/mail.h"
#include "notify/dock_badge.h"
#include "notify/inbox_watch.h"
#include "notify/watcher_hooks.h"

namespace zem::notify {

// Reads the first page of the inbox: the first 25 messages of "INBOX", no related messages.
using InboxFetch = std::function<Result<std::vector<models::MessageSummary>>(const Context&)>;
inline constexpr int64_t kInboxPageSize = 25;

// The new-mail watcher of one session.
//
// Wiring: the session builds one when it opens, with the session's context, its account, a fetch over
// the session's client (InboxFetchFor in inbox_fetch.h), the service's hooks and the program's
// DockBadge. The session's event handler calls watchInbox on "connected" and on every
// "mailbox_update"; it only restarts a short timer and never blocks. 1.5 s after the last call the
// check reads the inbox, and when new mail arrived while the window lacks the focus it shows one
// notification and adds the count to the badge. Cancelling the session's context (or destroying the
// watcher) stops the timer: no check runs afterwards, and a check under way drops its request.
// Nothing here holds a lock across the request, while a hook runs or while a notification is sent.
class InboxWatcher {
 public:
  InboxWatcher(const Context& session, accounts::Account account, InboxFetch fetch, WatcherHooks hooks,
               std::shared_ptr<DockBadge> badge);
  ~InboxWatcher();
  InboxWatcher(const InboxWatcher&) = delete;
  InboxWatcher& operator=(const InboxWatcher&) = delete;

  // Schedules a check; a pending one is replaced.
  void watchInbox();
  // The scheduled check, run on the timer's task; `ctx` is the timer's context.
  void checkInbox(const Context& ctx);

  const InboxWatch& watch() const;

 private:
  struct Core;
  std::shared_ptr<Core> core_;
  std::unique_ptr<Debounce> debounce_;
};

}  // namespace zem::notify
