/*
 * Owns the open session and the threads around it. open() builds a client and two watchers,
 * publishes them as the current session and starts a thread that follows the server's event
 * stream; each event arms a watcher and may raise an interface event. When the client reports that
 * its session ended, a separate task runs forget(), which may open the next account. mu_ covers
 * the session, tasks_mu_ the threads and the closing flag, and no function here takes one while
 * holding the other.
 */
#include "mailservice/sessions.h"

#include <algorithm>
#include <utility>

#include "core/accounts/keyring_store.h"
#include "core/client/api_error.h"
#include "core/common/thread_scheduler.h"
#include "core/common/ui_events.h"
#include "discussions/client_reads.h"
#include "discussions/discussion_subject.h"
#include "notify/inbox_fetch.h"
#include "notify/mail_subject.h"
#include "notify/watcher.h"

namespace zem::mailservice {

// The timers are chosen from platform_, because the parameter has already been moved from; this
// relies on platform_ being declared before timers_.
Sessions::Sessions(accounts::Registry& registry, Platform platform, std::shared_ptr<notify::DockBadge> badge,
                   std::shared_ptr<notify::NotifierSlot> notifier)
    : registry_(registry),
      platform_(std::move(platform)),
      badge_(std::move(badge)),
      notifier_(std::move(notifier)),
      timers_(platform_.timers ? platform_.timers : std::make_shared<ThreadScheduler>()) {}

Sessions::~Sessions() {
  close();
}

// Must not be called from a task, since it would join its own thread. A second call, such as the
// destructor's, finds nothing left to do.
void Sessions::close() {
  {
    std::lock_guard lk(tasks_mu_);
    closing_ = true;
  }
  stop();
  // Tasks may start others until they see closing_; join until none is left.
  for (;;) {
    std::vector<std::thread> tasks;
    {
      std::lock_guard lk(tasks_mu_);
      tasks.swap(tasks_);
    }
    if (tasks.empty()) break;
    for (auto& t : tasks) t.join();
  }
  // The watchers go with the session; then the timer threads, which may still be calling back, are
  // joined while every member is alive. No lock is held for either.
  std::shared_ptr<Session> last;
  {
    // The session is moved out under the lock and released outside it: a watcher's hook may be
    // waiting for mu_ in me().
    std::lock_guard lk(mu_);
    last.swap(session_);
  }
  last.reset();
  timers_.reset();
}

// The caller shares ownership, so the session it got stays alive even if another replaces it
// meanwhile.
Result<std::shared_ptr<Session>> Sessions::current() const {
  std::lock_guard lk(mu_);
  if (!session_) return client::ErrSignedOut();
  return session_;
}

std::string Sessions::me() const {
  std::lock_guard lk(mu_);
  return session_ ? session_->me : std::string();
}

// Compares objects, not account IDs: a late answer for an earlier session of the same account is
// dropped.
void Sessions::setMe(const Session& session, const std::string& address) {
  std::lock_guard lk(mu_);
  if (session_.get() == &session) session_->me = address;
}

std::optional<std::vector<models::DirectoryEntry>> Sessions::directory(const Session& session) const {
  std::lock_guard lk(mu_);
  return session.directory;
}

void Sessions::keepDirectory(Session& session, const std::vector<models::DirectoryEntry>& entries) {
  std::lock_guard lk(mu_);
  session.directory = entries;
}

void Sessions::stop() {
  std::lock_guard lk(mu_);
  if (session_) session_->stop();
}

bool Sessions::windowFocused() const {
  return platform_.shell && platform_.shell->WindowFocused();
}

void Sessions::emit(std::string_view name, const nlohmann::ordered_json& payload) const {
  if (platform_.shell) platform_.shell->Emit(name, payload);
}

// Checking the flag and adding the thread under one lock means close() either joins the task or it
// never starts.
void Sessions::startTask(std::function<void()> fn) {
  std::lock_guard lk(tasks_mu_);
  if (closing_) return;
  tasks_.emplace_back(std::move(fn));
}

notify::WatcherHooks Sessions::watcherHooks() const {
  notify::WatcherHooks hooks;
  hooks.ownAddress = [this] { return me(); };
  hooks.windowFocused = [this] { return windowFocused(); };
  hooks.severalAccounts = [this] { return registry_.Accounts().size() > 1; };
  hooks.notifier = notifier_;
  hooks.scheduler = timers_;
  return hooks;
}

void Sessions::open(const accounts::Account& account) {
  auto store = std::make_shared<accounts::KeyringStore>(platform_.secrets, account.ID);
  auto session = std::make_shared<Session>();
  session->account = account;
  session->client = std::make_shared<client::Client>(account.ServerURL, store, platform_.http);
  session->me = account.Email;
  // Both watchers exist before the stream task starts, so onStreamEvent() uses them without a null
  // check.
  session->mailWatcher = std::make_unique<notify::Watcher>(
      session->ctx, account, notify::MailSubject(notify::InboxFetchFor(session->client), badge_),
      watcherHooks());
  session->discussionWatcher = std::make_unique<notify::Watcher>(
      session->ctx, account, discussions::DiscussionSubject(discussions::DiscussionFetchFor(session->client)),
      watcherHooks());

  std::string text = "Your session for " + account.Email + " has ended. Sign in again.";
  // Captures the account rather than the session, which would otherwise own itself through its
  // client's callback.
  session->client->OnSignedOut(
      [this, account, text] { startTask([this, account, text] { forget(account, text); }); });

  {
    std::lock_guard lk(mu_);
    if (session_) session_->stop();
    session_ = session;
  }
  // The stream task holds only its own session, so a late event of a replaced session reaches
  // nothing but that session's watchers.
  startTask([this, session] {
    session->client->Follow(session->ctx,
                            [this, session](const client::StreamEvent& ev) { onStreamEvent(session, ev); });
  });
}

void Sessions::onStreamEvent(const std::shared_ptr<Session>& session, const client::StreamEvent& event) {
  if (event.Name == "connected") {
    session->mailWatcher->schedule();
    session->discussionWatcher->schedule();
  } else if (event.Name == "mailbox_update") {
    emit(events::kMailChanged, event.MailboxID);
    session->mailWatcher->schedule();
  } else if (event.Name == "discussion_update") {
    emit(events::kDiscussionsChanged, "");
    session->discussionWatcher->schedule();
  }
}

void Sessions::forget(const accounts::Account& account, const std::string& text) {
  // Several requests (the event stream and the page's) may each find that the session ended: tell once.
  const bool known = std::ranges::any_of(registry_.Accounts(), [&](const auto& a) { return a.ID == account.ID; });
  (void)platform_.secrets->Delete(accounts::kCredentialService, account.ID);
  (void)registry_.Remove(account.ID);
  bool cleared = false;
  {
    std::lock_guard lk(mu_);
    if (session_ && session_->account.ID == account.ID) {
      session_->stop();
      session_.reset();
      cleared = true;
    }
  }
  // Runs after mu_ is released, because open() locks it again. The entry is already removed, so
  // Current() cannot return the forgotten account.
  if (cleared) {
    if (auto next = registry_.Current()) open(*next);
  }
  if (!known && !cleared) return;
  emit(events::kAccountsChanged, text);
}

}  // namespace zem::mailservice
