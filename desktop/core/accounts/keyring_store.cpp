#include "core/accounts/keyring_store.h"

#include <utility>

namespace zem::accounts {

KeyringStore::KeyringStore(std::shared_ptr<SecretBackend> backend, std::string accountID)
    : backend_(std::move(backend)), accountID_(std::move(accountID)) {}

// Store failures are deliberately dropped: a store that cannot work behaves as if it held nothing.
void KeyringStore::Clear() {
  (void)backend_->Delete(Service(), accountID_);
}

std::optional<Credentials> KeyringStore::Load() {
  auto secret = backend_->Get(Service(), accountID_);
  if (!secret.ok() || !secret->has_value()) return std::nullopt;
  return DecodeCredentials(**secret);
}

void KeyringStore::Save(const Credentials& creds) {
  (void)backend_->Set(Service(), accountID_, EncodeCredentials(creds));
}

}  // namespace zem::accounts
