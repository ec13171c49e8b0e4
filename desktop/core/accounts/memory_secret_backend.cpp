/*
 * Keeps secrets in a map in memory, keyed by service and account together, so one account name
 * under two services has two entries. Each operation takes the same mutex for its whole length.
 */
#include "core/accounts/memory_secret_backend.h"

namespace zem::accounts {

Result<std::optional<std::string>> MemorySecretBackend::Get(std::string_view service,
                                                            std::string_view account) {
  std::lock_guard lock(mu_);
  const auto it = entries_.find(std::pair(std::string(service), std::string(account)));
  // A missing entry is a success holding no value, so callers can tell it from a failed lookup.
  if (it == entries_.end()) return std::optional<std::string>();
  return std::optional<std::string>(it->second);
}

Status MemorySecretBackend::Set(std::string_view service, std::string_view account, std::string_view secret) {
  std::lock_guard lock(mu_);
  // Creates the entry or overwrites the old secret.
  entries_[std::pair(std::string(service), std::string(account))] = std::string(secret);
  return OkStatus();
}

Status MemorySecretBackend::Delete(std::string_view service, std::string_view account) {
  std::lock_guard lock(mu_);
  // Erasing an absent key does nothing, so deleting twice also succeeds.
  entries_.erase(std::pair(std::string(service), std::string(account)));
  return OkStatus();
}

}  // namespace zem::accounts
