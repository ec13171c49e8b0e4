#include "core/accounts/credentials.h"

#include <nlohmann/json.hpp>

namespace zem::accounts {

std::string EncodeCredentials(const Credentials& creds) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["token"] = creds.Token;
  if (!creds.RefreshToken.empty()) j["refresh_token"] = creds.RefreshToken;
  // Replacing invalid UTF-8 keeps encoding from throwing; such a token could not be sent anyway.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {

// Absent and null read as empty text; any other non-string is a decoding failure.
bool readString(const nlohmann::json& obj, const char* key, std::string& out) {
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

}  // namespace

std::optional<Credentials> DecodeCredentials(std::string_view text) {
  const auto j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  Credentials creds;
  if (!readString(j, "token", creds.Token) || !readString(j, "refresh_token", creds.RefreshToken)) {
    return std::nullopt;
  }
  if (creds.Token.empty()) return std::nullopt;
  return creds;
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
