/*
 * Runs the comment check of one session: a debounced timer or a direct call leads to Core::check,
 * which fetches the list, lets the watch pick the new comments and sends one notification. The
 * timer callback and the watcher share Core, whose context ends the work when it is cancelled.
 */
#include "discussions/discussion_watcher.h"

#include <utility>

#include "discussions/comment_notification.h"

namespace zem::discussions {

// Owned jointly by the watcher and its timers so a late timer never reaches a destroyed watcher.
struct DiscussionWatcher::Core {
  Context ctx;
  accounts::Account account;
  DiscussionFetch fetch;
  notify::WatcherHooks hooks;
  DiscussionWatch watch;

  void check(const Context& timer) {
    if (ctx.Done() || timer.Done()) return;
    auto list = fetch(timer);
    if (!list.ok()) return;  // silent: the next event brings the next check
    std::string own = hooks.ownAddress ? hooks.ownAddress() : std::string();
    // Must come before the focus and notifier checks, so that comments arriving while either holds
    // back the notification are still recorded and not announced late.
    std::vector<models::DiscussionSummary> fresh = watch.commented(*list, own);
    if (fresh.empty()) return;
    if (hooks.windowFocused && hooks.windowFocused()) return;
    if (!hooks.notifier || !hooks.notifier->Get()) return;
    bool several = hooks.severalAccounts && hooks.severalAccounts();
    notify::Send(*hooks.notifier, CommentNotification(account, fresh, several), hooks.log);
  }
};

DiscussionWatcher::DiscussionWatcher(const Context& session, accounts::Account account, DiscussionFetch fetch,
                                     notify::WatcherHooks hooks)
    : core_(std::make_shared<Core>()) {
  core_->ctx = session.WithCancel();
  core_->account = std::move(account);
  core_->fetch = std::move(fetch);
  core_->hooks = std::move(hooks);
  // Set up last because it reads the context and hooks stored above. The callback captures the
  // shared Core, not this.
  debounce_ = notify::DebounceFor(core_->ctx, core_->hooks,
                                  [core = core_](const Context& timer) { core->check(timer); });
}

DiscussionWatcher::~DiscussionWatcher() {
  // Cancelled before the timer is dropped, so a callback that still starts returns at the top of
  // check.
  core_->ctx.Cancel();
  debounce_.reset();
}

void DiscussionWatcher::watchDiscussions() {
  debounce_->Arm();
}

void DiscussionWatcher::checkDiscussions(const Context& ctx) {
  core_->check(ctx);
}

const DiscussionWatch& DiscussionWatcher::watch() const {
  return core_->watch;
}

}  // namespace zem::discussions
