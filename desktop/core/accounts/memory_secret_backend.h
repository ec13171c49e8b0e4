#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "core/accounts/secret_backend.h"

namespace zem::accounts {

// Secrets kept in this process only; they are gone when it quits.
class MemorySecretBackend final : public SecretBackend {
 public:
  Result<std::optional<std::string>> Get(std::string_view service, std::string_view account) override;
  Status Set(std::string_view service, std::string_view account, std::string_view secret) override;
  Status Delete(std::string_view service, std::string_view account) override;

 private:
  std::mutex mu_;
  std::map<std::pair<std::string, std::string>, std::string, std::less<>> entries_;
};

}  // namespace zem::accounts
