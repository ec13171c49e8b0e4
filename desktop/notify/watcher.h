#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/accounts/account.h"
#include "core/common/context.h"
#include "core/common/debounce.h"
#include "core/common/result.h"
#include "notify/dock_badge.h"
#include "notify/watch_state.h"
#include "notify/watcher_hooks.h"
#include "platform/notifier.h"

namespace zem::notify {

// The new-things watcher of one session, for one subject (mail: MailSubject; comments:
// discussions::DiscussionSubject):
//
//   Watcher mail(session->ctx, account, MailSubject(InboxFetchFor(client), badge), hooks);
//   mail.schedule();  // on "connected" and on every event that says the list may have changed
//
// schedule only restarts a short timer and never blocks. The hooks' delay after the last call the
// check reads the subject's list, and when it holds news (see WatchState) while the window lacks the
// focus it shows one notification and adds the count to the subject's badge, if it has one. Cancelling
// the session's context (or destroying the watcher) stops the timer: no check runs afterwards, and a
// check under way drops its request. Nothing here holds a lock across the request, while a hook runs or
// while a notification is sent.

// One read of a subject's list.
struct Look {
  std::vector<Sighting> entries;
  // The notification for the entries at `fresh` (positions in `entries`, as WatchState::fresh gives them).
  std::function<platform::Notification(const accounts::Account& account, const std::vector<size_t>& fresh,
                                       bool severalAccounts)>
      announce;
};

// What tells one watcher from another.
struct WatchSubject {
  std::function<Result<Look>(const Context&)> look;
  // Counts every announced entry; none for subjects the badge does not show.
  std::shared_ptr<DockBadge> badge;
};

class Watcher {
 public:
  Watcher(const Context& session, accounts::Account account, WatchSubject subject, WatcherHooks hooks);
  ~Watcher();
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  // Schedules a check; a pending one is replaced.
  void schedule();
  // The scheduled check, run on the timer's task; `ctx` is the timer's context.
  void check(const Context& ctx);

  const WatchState& state() const;

 private:
  struct Core;
  std::shared_ptr<Core> core_;
  std::unique_ptr<Debounce> debounce_;
};

// A subject over a list of `Item`s read by `read`: `sight` reduces an entry to what WatchState compares
// (nullopt: the entry is neither remembered nor announced), and `announce` builds the notification for
// the news, in the order WatchState::fresh gives them.
template <class Item>
using ListRead = std::function<Result<std::vector<Item>>(const Context&)>;

template <class Item>
WatchSubject ListSubject(
    ListRead<Item> read, std::function<std::optional<Sighting>(const Item&)> sight,
    std::function<platform::Notification(const accounts::Account&, const std::vector<Item>&, bool)> announce,
    std::shared_ptr<DockBadge> badge = nullptr) {
  WatchSubject subject;
  subject.badge = std::move(badge);
  subject.look = [read = std::move(read), sight = std::move(sight),
                  announce = std::move(announce)](const Context& ctx) -> Result<Look> {
    auto list = read(ctx);
    if (!list.ok()) return std::move(list).error();
    auto kept = std::make_shared<std::vector<Item>>();
    Look look;
    for (Item& item : *list) {
      if (std::optional<Sighting> s = sight(item)) {
        look.entries.push_back(std::move(*s));
        kept->push_back(std::move(item));
      }
    }
    look.announce = [kept, announce](const accounts::Account& account, const std::vector<size_t>& fresh,
                                     bool several) {
      std::vector<Item> news;
      news.reserve(fresh.size());
      for (size_t i : fresh) news.push_back((*kept)[i]);
      return announce(account, news, several);
    };
    return look;
  };
  return subject;
}

}  // namespace zem::notify
