#include "core/accounts/credentials.h"

#include <utility>

#include "core/models/json.h"

namespace zem::accounts {

std::string EncodeCredentials(const Credentials& creds) {
  return models::Encode(creds);
}

std::optional<Credentials> DecodeCredentials(std::string_view text) {
  auto creds = models::Decode<Credentials>(text);
  // Without an access token there is nothing to send, so the entry is as good as missing.
  if (!creds.ok() || creds->Token.empty()) return std::nullopt;
  return std::move(creds).value();
}

void MemoryCredentialStore::Clear() {
  std::lock_guard lock(mu_);
  creds_.reset();
}

std::optional<Credentials> MemoryCredentialStore::Load() {
  std::lock_guard lock(mu_);
  return creds_;
}

void MemoryCredentialStore::Save(const Credentials& creds) {
  std::lock_guard lock(mu_);
  creds_ = creds;
}

}  // namespace zem::accounts
