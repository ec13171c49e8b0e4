// Sign-in, switching, signing out, and the life of a session.
#include <string>
#include <utility>

#include "core/accounts/keyring_store.h"
#include "core/client/api_error.h"
#include "core/client/sign_in.h"
#include "core/common/log.h"
#include "core/common/ui_events.h"
#include "core/common/unicode.h"
#include "discussions/client_reads.h"
#include "discussions/discussion_subject.h"
#include "mailservice/mail_service.h"
#include "notify/mail_subject.h"
#include "platform/user_dirs.h"

namespace zem::mailservice {

namespace {

inline constexpr const char* kNotAURLText = "That server address isn\u2019t a URL.";
inline constexpr const char* kUnknownAccountText = "That account isn\u2019t signed in on this computer.";

std::optional<accounts::Account> findAccount(const accounts::Registry& registry, const std::string& id) {
  for (auto& a : registry.Accounts()) {
    if (a.ID == id) return a;
  }
  return std::nullopt;
}

}  // namespace

Result<std::string> MailService::normaliseServer(std::string_view input) {
  std::string_view s = text::TrimSpace(input);
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  if (s.starts_with("http://") || s.starts_with("https://")) return std::string(s);
  return Error::Invalid(kNotAURLText);
}

std::string MailService::deviceName() const {
  auto host = platform_.hostName ? platform_.hostName() : platform::HostName();
  std::string name = host.ok() ? *host : std::string();
  if (name.size() >= 6 && name.ends_with(".local")) name.resize(name.size() - 6);
  if (!name.empty()) return "Zem Mail on " + name;
  return "Zem Mail for desktop";
}

AppState MailService::State() {
  AppState state;
  std::lock_guard lk(mu_);
  state.Accounts = registry_->Accounts();
  state.DefaultServer = serverURL();
  if (session_) state.Current = session_->account;
  return state;
}

Result<std::string> MailService::SignIn(const Context& ctx, const std::string& server,
                                        const std::string& email, const std::string& password) {
  auto base = normaliseServer(server);
  if (!base.ok()) return std::move(base).error();
  auto result =
      client::SignIn(ctx, platform_.http, *base, std::string(text::TrimSpace(email)), password, deviceName());
  if (!result.ok()) return std::move(result).error();
  if (!result->Challenge.empty() && !result->User) return result->Challenge;
  if (Status s = signedIn(*result, *base); !s.ok()) return std::move(s).error();
  return std::string();
}

Status MailService::VerifyCode(const Context& ctx, const std::string& server, const std::string& challenge,
                               const std::string& code) {
  auto base = normaliseServer(server);
  if (!base.ok()) return std::move(base).error();
  auto result = client::VerifySignIn(ctx, platform_.http, *base, challenge,
                                     std::string(text::TrimSpace(code)), deviceName());
  if (!result.ok()) return std::move(result).error();
  return signedIn(*result, *base);
}

Status MailService::signedIn(const client::SignInResult& result, const std::string& server) {
  if (!result.User || !result.Credentials) return OkStatus();
  const models::User& user = *result.User;
  accounts::KeyringStore(platform_.secrets, user.ID).Save(*result.Credentials);
  accounts::Account account{user.ID, user.Email, user.DisplayName, server};
  if (Status s = registry_->Upsert(account); !s.ok()) return s;
  open(account);
  emit(events::kAccountsChanged, "");
  return OkStatus();
}

void MailService::open(const accounts::Account& account) {
  auto store = std::make_shared<accounts::KeyringStore>(platform_.secrets, account.ID);
  auto session = std::make_shared<Session>();
  session->account = account;
  session->client = std::make_shared<client::Client>(account.ServerURL, store, platform_.http);
  session->me = account.Email;
  session->mailWatcher = std::make_unique<notify::Watcher>(
      session->ctx, account, notify::MailSubject(notify::InboxFetchFor(session->client), badge_),
      watcherHooks());
  session->discussionWatcher = std::make_unique<notify::Watcher>(
      session->ctx, account, discussions::DiscussionSubject(discussions::DiscussionFetchFor(session->client)),
      watcherHooks());

  std::string text = "Your session for " + account.Email + " has ended. Sign in again.";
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

void MailService::onStreamEvent(const std::shared_ptr<Session>& session, const client::StreamEvent& event) {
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

void MailService::forget(const accounts::Account& account, const std::string& text) {
  (void)platform_.secrets->Delete(accounts::kCredentialService, account.ID);
  (void)registry_->Remove(account.ID);
  bool cleared = false;
  {
    std::lock_guard lk(mu_);
    if (session_ && session_->account.ID == account.ID) {
      session_->stop();
      session_.reset();
      cleared = true;
    }
  }
  if (cleared) {
    if (auto next = registry_->Current()) open(*next);
  }
  emit(events::kAccountsChanged, text);
}

Status MailService::SwitchAccount(const std::string& id) {
  auto account = findAccount(*registry_, id);
  if (!account) return Error::Invalid(kUnknownAccountText);
  if (Status s = registry_->SetCurrent(id); !s.ok()) return s;
  open(*account);
  emit(events::kAccountsChanged, "");
  return OkStatus();
}

void MailService::SignOut(const Context& ctx, const std::string& id) {
  auto account = findAccount(*registry_, id);
  if (!account) return;
  {
    auto store = std::make_shared<accounts::KeyringStore>(platform_.secrets, account->ID);
    client::Client temporary(account->ServerURL, store, platform_.http);
    temporary.RevokeSession(ctx);
  }
  forget(*account, "");
}

void MailService::devLogin() {
  const char* raw = std::getenv("ZEM_DEV_LOGIN");
  if (!raw) return;
  std::string value(raw);
  size_t at = value.find("@http");
  if (at == std::string::npos) return;
  std::string before = value.substr(0, at);
  size_t colon = before.find(':');
  if (colon == std::string::npos) return;
  auto result = SignIn(lifetime_, value.substr(at + 1), before.substr(0, colon), before.substr(colon + 1));
  if (!result.ok()) LogLine("dev login: " + result.error().message);
}

}  // namespace zem::mailservice
