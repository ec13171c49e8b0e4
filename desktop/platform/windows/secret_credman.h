#pragma once

#include <cstddef>

#include "core/accounts/secret_backend.h"

namespace zem::platform::windows {

// Secrets in the Windows Credential Manager: one generic credential per (service, account), named
// SecretTargetName(service, account), with the account as its user name, kept for this user on this
// computer only (never roamed).
//
// A credential holds at most kMaxSecretBytes. A longer secret is refused with an error and the entry's
// earlier secret removed, so the account counts as signed out at the next start rather than holding
// tokens that a later renewal has already replaced. When the user has no credential store at all
// (ERROR_NO_SUCH_LOGON_SESSION) the error is of kind Network, which the fallback takes as "unreachable".
class CredentialManagerBackend final : public accounts::SecretBackend {
 public:
  // CRED_MAX_CREDENTIAL_BLOB_SIZE.
  static constexpr std::size_t kMaxSecretBytes = 2560;

  Result<std::optional<std::string>> Get(std::string_view service, std::string_view account) override;
  Status Set(std::string_view service, std::string_view account, std::string_view secret) override;
  Status Delete(std::string_view service, std::string_view account) override;
};

}  // namespace zem::platform::windows
