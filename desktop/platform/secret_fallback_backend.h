#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/accounts/memory_secret_backend.h"
#include "core/accounts/secret_backend.h"
#include "core/common/log.h"

namespace zem::platform {

// Uses `primary` until it reports that no secret service can be reached (an error of kind Network
// or DeadlineExceeded); from then on, for the rest of the process, secrets live in memory, so that
// signing in still works until the program quits. The switch is logged once.
class FallbackSecretBackend final : public accounts::SecretBackend {
 public:
  explicit FallbackSecretBackend(std::shared_ptr<accounts::SecretBackend> primary, LogSink log = LogLine);

  Result<std::optional<std::string>> Get(std::string_view service, std::string_view account) override;
  Status Set(std::string_view service, std::string_view account, std::string_view secret) override;
  Status Delete(std::string_view service, std::string_view account) override;

  bool InMemory() const { return inMemory_.load(); }

 private:
  // True when `err` means the primary cannot serve; switches to memory the first time.
  bool fellBack(const Error& err);

  std::shared_ptr<accounts::SecretBackend> primary_;
  LogSink log_;
  accounts::MemorySecretBackend memory_;
  std::atomic<bool> inMemory_{false};
  std::once_flag logged_;
};

// The backend the program uses: the system's store (the Secret Service over D-Bus on Linux, Credential
// Manager on Windows) with the in-memory fallback.
std::shared_ptr<accounts::SecretBackend> NewSystemSecretBackend();

}  // namespace zem::platform
