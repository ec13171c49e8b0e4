/*
 * Turns bursts of inbox events into single checks. watchInbox arms the debounce timer; when it
 * fires, the shared Core reads the page, lets InboxWatch pick out the new messages, and then
 * notifies and raises the badge.
 */
#include "notify/inbox_watcher.h"

#include <utility>

#include "notify/mail_notification.h"

namespace zem::notify {

// Everything a check touches, owned jointly by the watcher and its timers so a late timer never
// reaches a destroyed watcher.
struct InboxWatcher::Core {
  Context ctx;
  accounts::Account account;
  InboxFetch fetch;
  WatcherHooks hooks;
  std::shared_ptr<DockBadge> badge;
  InboxWatch watch;

  void check(const Context& timer) {
    if (ctx.Done() || timer.Done()) return;
    auto page = fetch(timer);
    if (!page.ok()) return;  // silent: the next event brings the next check
    std::string own = hooks.ownAddress ? hooks.ownAddress() : std::string();
    // The page is learned before the focus test below, so mail that arrives under the user's eyes
    // is not announced once the focus is gone.
    std::vector<models::MessageSummary> fresh = watch.arrived(*page, own);
    if (fresh.empty()) return;
    if (hooks.windowFocused && hooks.windowFocused()) return;
    if (hooks.notifier && hooks.notifier->Get()) {
      bool several = hooks.severalAccounts && hooks.severalAccounts();
      Send(*hooks.notifier, MailNotification(account, fresh, several), hooks.log);
    }
    // Outside the notifier block, so mail is counted even when no notification could be shown.
    if (badge) badge->add(static_cast<int64_t>(fresh.size()));
  }
};

InboxWatcher::InboxWatcher(const Context& session, accounts::Account account, InboxFetch fetch,
                           WatcherHooks hooks, std::shared_ptr<DockBadge> badge)
    : core_(std::make_shared<Core>()) {
  core_->ctx = session.WithCancel();
  core_->account = std::move(account);
  core_->fetch = std::move(fetch);
  core_->badge = std::move(badge);
  core_->hooks = std::move(hooks);
  // Built last, because it reads the context and hooks stored in Core just above.
  debounce_ =
      DebounceFor(core_->ctx, core_->hooks, [core = core_](const Context& timer) { core->check(timer); });
}

InboxWatcher::~InboxWatcher() {
  // Cancelled first, so a check that starts during teardown returns before it fetches.
  core_->ctx.Cancel();
  debounce_.reset();
}

void InboxWatcher::watchInbox() {
  debounce_->Arm();
}

void InboxWatcher::checkInbox(const Context& ctx) {
  core_->check(ctx);
}

const InboxWatch& InboxWatcher::watch() const {
  return core_->watch;
}

}  // namespace zem::notify
