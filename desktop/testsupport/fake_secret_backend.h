#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/accounts/secret_backend.h"

namespace zem::testing {

// A SecretBackend for tests: entries in memory, keyed by target name, with injectable failures.
class FakeSecretBackend final : public accounts::SecretBackend {
 public:
  Result<std::optional<std::string>> Get(std::string_view service, std::string_view account) override;
  Status Set(std::string_view service, std::string_view account, std::string_view secret) override;
  Status Delete(std::string_view service, std::string_view account) override;

  // Every later call fails with `err` (none: calls work again). Entries are left as they are.
  void FailWith(std::optional<Error> err);
  // Target name ("service:account") → secret.
  std::map<std::string, std::string> Entries() const;
  int Calls() const;

 private:
  mutable std::mutex mu_;
  std::map<std::string, std::string> entries_;
  std::optional<Error> failure_;
  int calls_ = 0;
};

}  // namespace zem::testing
