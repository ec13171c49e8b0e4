#pragma once

#include <condition_variable>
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
  // Every later call waits, as on a keyring that does not answer, until Release lets them all through.
  void Hold();
  void Release();
  // Calls waiting now.
  int Held() const;

 private:
  // Counts the call, waits while held; with the lock held on return.
  std::unique_lock<std::mutex> enter();

  mutable std::mutex mu_;
  std::condition_variable released_;
  bool holding_ = false;
  int held_ = 0;
  std::map<std::string, std::string> entries_;
  std::optional<Error> failure_;
  int calls_ = 0;
};

}  // namespace zem::testing
