#pragma once

#include <chrono>
#include <memory>

#include "core/accounts/secret_backend.h"

namespace zem::platform {

// Long enough for a keyring daemon started on demand, short enough that a stuck unlock prompt
// cannot hold up a sign-in for long.
inline constexpr std::chrono::milliseconds kSecretServiceTimeLimit{5000};

// Secrets in the desktop's Secret Service (libsecret over D-Bus). Each entry carries the
// attributes "service" and "account" and the label "service:account".
//
// Calls never block on D-Bus: they run asynchronously on a private thread with its own main context
// while the caller waits at most `limit`. A bus or service that cannot be reached fails at once with
// ErrorKind::Network, a call without an answer in time with ErrorKind::DeadlineExceeded, and the
// service's own refusals (a locked collection, say) with ErrorKind::Failed.
class SecretServiceBackend final : public accounts::SecretBackend {
 public:
  explicit SecretServiceBackend(std::chrono::milliseconds limit = kSecretServiceTimeLimit);
  ~SecretServiceBackend() override;
  SecretServiceBackend(const SecretServiceBackend&) = delete;
  SecretServiceBackend& operator=(const SecretServiceBackend&) = delete;

  Result<std::optional<std::string>> Get(std::string_view service, std::string_view account) override;
  Status Set(std::string_view service, std::string_view account, std::string_view secret) override;
  Status Delete(std::string_view service, std::string_view account) override;

 private:
  class Worker;

  std::chrono::milliseconds limit_;
  std::unique_ptr<Worker> worker_;
};

}  // namespace zem::platform
