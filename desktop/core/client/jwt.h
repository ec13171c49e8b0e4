#pragma once

#include <optional>
#include <string_view>

#include <absl/time/time.h>

// Reading a bearer token's expiry, only to renew it early: the signature is never checked.
namespace zem::client {

// The "exp" claim of a three-part token; none when the token is not one or has no readable claim.
std::optional<absl::Time> jwtExpiry(std::string_view token);

// True when the token has an expiry less than `window` after `now` (an expired token included).
bool jwtExpiresSoon(std::string_view token, absl::Duration window, absl::Time now);

}  // namespace zem::client
