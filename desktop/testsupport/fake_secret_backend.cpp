/*
 * Keeps secrets in a map behind one mutex. Get, Set and Delete first pass through enter, which
 * counts the call and blocks it while Hold is in effect, and then look at the injected failure
 * before touching the map.
 */
#include "testsupport/fake_secret_backend.h"

namespace zem::testing {

Result<std::optional<std::string>> FakeSecretBackend::Get(std::string_view service,
                                                          std::string_view account) {
  auto lock = enter();
  // Checked after the wait, so a FailWith made during a hold also reaches the calls already
  // waiting.
  if (failure_) return *failure_;
  const auto it = entries_.find(accounts::SecretTargetName(service, account));
  if (it == entries_.end()) return std::optional<std::string>();
  return std::optional<std::string>(it->second);
}

Status FakeSecretBackend::Set(std::string_view service, std::string_view account, std::string_view secret) {
  auto lock = enter();
  if (failure_) return *failure_;
  entries_[accounts::SecretTargetName(service, account)] = std::string(secret);
  return OkStatus();
}

Status FakeSecretBackend::Delete(std::string_view service, std::string_view account) {
  auto lock = enter();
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

std::unique_lock<std::mutex> FakeSecretBackend::enter() {
  std::unique_lock lock(mu_);
  ++calls_;
  ++held_;
  // Waiting gives up the mutex, so Release and Held can run meanwhile. When nothing is held, held_
  // returns to 0 before anyone else can read it.
  released_.wait(lock, [this] { return !holding_; });
  --held_;
  return lock;
}

void FakeSecretBackend::Hold() {
  std::lock_guard lock(mu_);
  holding_ = true;
}

void FakeSecretBackend::Release() {
  {
    std::lock_guard lock(mu_);
    holding_ = false;
  }
  released_.notify_all();
}

int FakeSecretBackend::Held() const {
  std::lock_guard lock(mu_);
  return held_;
}

int FakeSecretBackend::Calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}

}  // namespace zem::testing
