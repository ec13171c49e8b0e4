#include "testsupport/fake_secret_backend.h"

namespace zem::testing {

Result<std::optional<std::string>> FakeSecretBackend::Get(std::string_view service,
                                                          std::string_view account) {
  std::lock_guard lock(mu_);
  ++calls_;
  if (failure_) return *failure_;
  const auto it = entries_.find(accounts::SecretTargetName(service, account));
  if (it == entries_.end()) return std::optional<std::string>();
  return std::optional<std::string>(it->second);
}

Status FakeSecretBackend::Set(std::string_view service, std::string_view account, std::string_view secret) {
  std::lock_guard lock(mu_);
  ++calls_;
  if (failure_) return *failure_;
  entries_[accounts::SecretTargetName(service, account)] = std::string(secret);
  return OkStatus();
}

Status FakeSecretBackend::Delete(std::string_view service, std::string_view account) {
  std::lock_guard lock(mu_);
  ++calls_;
  if (failure_) return *failure_;
  entries_.erase(accounts::SecretTargetName(service, account));
  return OkStatus();
}

void FakeSecretBackend::FailWith(std::optional<Error> err) {
  std::lock_guard lock(mu_);
  failure_ = std::move(err);
}

std::map<std::string, std::string> FakeSecretBackend::Entries() const {
  std::lock_guard lock(mu_);
  return entries_;
}

int FakeSecretBackend::Calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}

}  // namespace zem::testing
