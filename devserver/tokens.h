#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <absl/time/time.h>

// Access tokens (HS256 JSON Web Tokens) and verification codes (TOTP, RFC 6238).
namespace zem::devserver::tokens {

std::string SignAccessToken(std::string_view key, int64_t user_id, absl::Time now, absl::Duration ttl);

// The user id of a token whose signature checks out under `key` and whose "exp" lies after `now`.
std::optional<int64_t> VerifyAccessToken(std::string_view key, std::string_view token, absl::Time now);

// The six-digit code for the 30-second step that holds `at`.
std::string TotpCode(std::string_view secret, absl::Time at);

// Accepts the code of the current step and of one step either side, for clock drift.
bool VerifyTotp(std::string_view secret, std::string_view code, absl::Time now);

}  // namespace zem::devserver::tokens
