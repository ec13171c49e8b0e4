#include "notify/watcher.h"

#include <utility>

namespace zem::notify {

// Everything a check touches, owned jointly by the watcher and its timers so a late timer never
// reaches a destroyed watcher.
struct Watcher::Core {
  Context ctx;
  accounts::Account account;
  WatchSubject subject;
  WatcherHooks hooks;
  WatchState state;

  void check(const Context& timer) {
    if (ctx.Done() || timer.Done()) return;
    auto look = subject.look(timer);
    if (!look.ok()) return;  // silent: the next event brings the next check
    std::string own = hooks.ownAddress ? hooks.ownAddress() : std::string();
    std::vector<size_t> fresh = state.fresh(look->entries, own);
    if (fresh.empty()) return;
    if (hooks.windowFocused && hooks.windowFocused()) return;
    if (hooks.notifier && hooks.notifier->Get()) {
      bool several = hooks.severalAccounts && hooks.severalAccounts();
      Send(*hooks.notifier, look->announce(account, fresh, several), hooks.log);
    }
    if (subject.badge) subject.badge->add(static_cast<int64_t>(fresh.size()));
  }
};

Watcher::Watcher(const Context& session, accounts::Account account, WatchSubject subject, WatcherHooks hooks)
    : core_(std::make_shared<Core>()) {
  // The core must not hold the scheduler: a pending timer holds the core, and a scheduler that keeps its
  // timers (as tests' manual one does) would close a reference cycle.
  std::shared_ptr<Scheduler> scheduler = std::move(hooks.scheduler);
  hooks.scheduler.reset();
  const absl::Duration delay = hooks.delay;
  core_->ctx = session.WithCancel();
  core_->account = std::move(account);
  core_->subject = std::move(subject);
  core_->hooks = std::move(hooks);
  debounce_ = std::make_unique<Debounce>(core_->ctx, std::move(scheduler), delay,
                                         [core = core_](const Context& timer) { core->check(timer); });
}

Watcher::~Watcher() {
  core_->ctx.Cancel();
  debounce_.reset();
}

void Watcher::schedule() {
  debounce_->Arm();
}

void Watcher::check(const Context& ctx) {
  core_->check(ctx);
}

const WatchState& Watcher::state() const {
  return core_->state;
}

}  // namespace zem::notify
