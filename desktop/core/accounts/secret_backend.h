#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.h"

namespace zem::accounts {

// The operating system's store of generic secrets, one entry per (service, account) pair.
// Each platform implements it; zem_core and the service see only this header.
class SecretBackend {
 public:
  virtual ~SecretBackend() = default;

  // The stored secret; an empty optional when there is no entry. Any other failure is an error.
  virtual Result<std::optional<std::string>> Get(std::string_view service, std::string_view account) = 0;
  // Creates or replaces the entry.
  virtual Status Set(std::string_view service, std::string_view account, std::string_view secret) = 0;
  // Removes the entry; removing a missing entry succeeds.
  virtual Status Delete(std::string_view service, std::string_view account) = 0;
};

// The human-readable name of an entry: the service, a colon and the account.
inline std::string SecretTargetName(std::string_view service, std::string_view account) {
  std::string name(service);
  name += ':';
  name += account;
  return name;
}

}  // namespace zem::accounts
