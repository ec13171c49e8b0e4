// Sign-in, switching accounts and signing out.
#include <cstdlib>
#include <string>
#include <utility>

#include "core/accounts/keyring_store.h"
#include "core/accounts/registry.h"
#include "core/client/sign_in.h"
#include "core/common/log.h"
#include "core/common/ui_events.h"
#include "core/common/unicode.h"
#include "mailservice/configuration.h"
#include "mailservice/mail_service.h"
#include "mailservice/sessions.h"

namespace zem::mailservice {

namespace {

inline constexpr const char* kUnknownAccountText = "That account isn\u2019t signed in on this computer.";

// Returns a copy, which stays valid after the entry is removed from the registry; SignOut relies
// on that.
std::optional<accounts::Account> findAccount(const accounts::Registry& registry, const std::string& id) {
  for (auto& a : registry.Accounts()) {
    if (a.ID == id) return a;
  }
  return std::nullopt;
}

// Keeps what a completed sign-in returned and opens the account; a sign-in that still waits for a
// code keeps nothing.
Status signedIn(const client::SignInResult& result, const std::string& server, const Platform& platform,
                accounts::Registry& registry, Sessions& sessions) {
  // Both parts are needed: the user gives the ID under which the credentials are stored.
  if (!result.User || !result.Credentials) return OkStatus();
  const models::User& user = *result.User;
  // Saved before the session opens, because its client reads the tokens from the keyring under
  // this same ID.
  accounts::KeyringStore(platform.secrets, user.ID).Save(*result.Credentials);
  accounts::Account account{user.ID, user.Email, user.DisplayName, server};
  if (Status s = registry.Upsert(account); !s.ok()) return s;
  // Opened before the event is raised, so an interface that asks for the state on hearing it finds
  // the new account current.
  sessions.open(account);
  sessions.emit(events::kAccountsChanged, "");
  return OkStatus();
}

}  // namespace

AppState MailService::State() {
  AppState state;
  state.Accounts = registry_->Accounts();
  state.DefaultServer = Configuration::serverURL();
  // Taken from the open session, not from the registry, so it stays empty until a session is
  // opened even if accounts are stored.
  if (auto session = sessions_->current(); session.ok()) state.Current = (*session)->account;
  return state;
}

Result<std::string> MailService::SignIn(const Context& ctx, const std::string& server,
                                        const std::string& email, const std::string& password) {
  auto base = Configuration::normaliseServer(server);
  if (!base.ok()) return std::move(base).error();
  auto result = client::SignIn(ctx, platform_.http, *base, std::string(text::TrimSpace(email)), password,
                               config_->deviceName());
  if (!result.ok()) return std::move(result).error();
  // Returning the challenge tells the caller to continue with VerifyCode; nothing has been stored
  // yet.
  if (!result->Challenge.empty() && !result->User) return result->Challenge;
  if (Status s = signedIn(*result, *base, platform_, *registry_, *sessions_); !s.ok())
    return std::move(s).error();
  return std::string();
}

Status MailService::VerifyCode(const Context& ctx, const std::string& server, const std::string& challenge,
                               const std::string& code) {
  auto base = Configuration::normaliseServer(server);
  if (!base.ok()) return std::move(base).error();
  auto result = client::VerifySignIn(ctx, platform_.http, *base, challenge,
                                     std::string(text::TrimSpace(code)), config_->deviceName());
  if (!result.ok()) return std::move(result).error();
  return signedIn(*result, *base, platform_, *registry_, *sessions_);
}

// The registry is updated first. If that fails, the present session stays open and nothing is
// announced.
Status MailService::SwitchAccount(const std::string& id) {
  auto account = findAccount(*registry_, id);
  if (!account) return Error::Invalid(kUnknownAccountText);
  if (Status s = registry_->SetCurrent(id); !s.ok()) return s;
  sessions_->open(*account);
  sessions_->emit(events::kAccountsChanged, "");
  return OkStatus();
}

void MailService::SignOut(const Context& ctx, const std::string& id) {
  auto account = findAccount(*registry_, id);
  if (!account) return;
  {
    // The account may not be the open one, so a client of its own is made. It has no signed-out
    // handler, so a session that has already ended does not start a second forget().
    auto store = std::make_shared<accounts::KeyringStore>(platform_.secrets, account->ID);
    client::Client temporary(account->ServerURL, store, platform_.http);
    temporary.RevokeSession(ctx);
  }
  // Comes after the revocation, which needs the credentials that this deletes.
  sessions_->forget(*account, "");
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
