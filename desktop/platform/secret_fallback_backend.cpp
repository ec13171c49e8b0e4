#include "platform/secret_fallback_backend.h"

#include <cstdio>
#include <string>
#include <utility>

namespace zem::platform {

FallbackSecretBackend::FallbackSecretBackend(std::shared_ptr<accounts::SecretBackend> primary, LogSink log)
    : primary_(std::move(primary)), log_(std::move(log)) {}

bool FallbackSecretBackend::fellBack(const Error& err) {
  if (err.kind != ErrorKind::Network && err.kind != ErrorKind::DeadlineExceeded) return false;
  inMemory_.store(true);
  std::call_once(logged_, [&] {
    log_("keyring: " + err.text() + "; sign-ins are kept in memory until the program quits");
  });
  return true;
}

Result<std::optional<std::string>> FallbackSecretBackend::Get(std::string_view service,
                                                              std::string_view account) {
  if (!inMemory_.load()) {
    auto r = primary_->Get(service, account);
    if (r.ok() || !fellBack(r.error())) return r;
  }
  return memory_.Get(service, account);
}

Status FallbackSecretBackend::Set(std::string_view service, std::string_view account,
                                  std::string_view secret) {
  if (!inMemory_.load()) {
    auto r = primary_->Set(service, account, secret);
    if (r.ok() || !fellBack(r.error())) return r;
  }
  return memory_.Set(service, account, secret);
}

Status FallbackSecretBackend::Delete(std::string_view service, std::string_view account) {
  if (!inMemory_.load()) {
    auto r = primary_->Delete(service, account);
    if (r.ok() || !fellBack(r.error())) return r;
  }
  return memory_.Delete(service, account);
}

}  // namespace zem::platform
