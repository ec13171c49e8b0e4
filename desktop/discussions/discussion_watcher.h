#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/accounts/account.h"
#include "core/common/context.h"
#include "core/common/result.h"
#include "core/models/discussions.h"
#include "discussions/discussion_watch.h"
#include "notify/watcher_hooks.h"

namespace zem::discussions {

// Reads the user's discussion inbox: the list with inbox true and limit 20; a 403 reads as empty.
using DiscussionFetch = std::function<Result<std::vector<models::DiscussionSummary>>(const Context&)>;
inline constexpr int64_t kDiscussionListLimit = 20;

// The comment watcher of one session; the mail watcher's twin for discussions, without the badge.
//
// Wiring: the session builds one when it opens, with the session's context, its account, a fetch over
// the session's client and the same hooks as its InboxWatcher. The session's event handler calls
// watchDiscussions on "connected" and on every "discussion_update"; it only restarts a short timer.
// 1.5 s after the last call the check reads the list, and when comments by others arrived on unread
// discussions while the window lacks the focus it shows one notification. Cancelling the session's
// context (or destroying the watcher) stops the timer; no check runs afterwards. No lock is held
// across the request, while a hook runs or while the notification is sent.
class DiscussionWatcher {
 public:
  DiscussionWatcher(const Context& session, accounts::Account account, DiscussionFetch fetch,
                    notify::WatcherHooks hooks);
  ~DiscussionWatcher();
  DiscussionWatcher(const DiscussionWatcher&) = delete;
  DiscussionWatcher& operator=(const DiscussionWatcher&) = delete;

  // Schedules a check; a pending one is replaced.
  void watchDiscussions();
  // The scheduled check, run on the timer's task; `ctx` is the timer's context.
  void checkDiscussions(const Context& ctx);

  const DiscussionWatch& watch() const;

 private:
  struct Core;
  std::shared_ptr<Core> core_;
  std::unique_ptr<notify::Debounce> debounce_;
};

}  // namespace zem::discussions
