#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/accounts/credentials.h"
#include "core/accounts/secret_backend.h"

namespace zem::accounts {

// The service name under which every account's tokens are kept.
inline constexpr std::string_view kCredentialService = "email.zem.mail.session";

// An account's tokens in the operating system's secret store. Holds no tokens itself: two stores
// for the same account reach the same entry. Safe to use from any thread; the backend serialises.
class KeyringStore final : public CredentialStore {
 public:
  KeyringStore(std::shared_ptr<SecretBackend> backend, std::string accountID);

  void Clear() override;
  std::optional<Credentials> Load() override;
  void Save(const Credentials& creds) override;

  const std::string& AccountID() const { return accountID_; }
  static constexpr std::string_view Service() { return kCredentialService; }

 private:
  std::shared_ptr<SecretBackend> backend_;
  std::string accountID_;
};

}  // namespace zem::accounts
