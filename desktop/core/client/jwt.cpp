/*
 * Reads the expiry of a bearer token: it cuts out the text between the two dots, decodes it as
 * URL-safe Base64 and parses the result as JSON. A step that fails yields no expiry, and
 * jwtExpiresSoon then answers false, so an unreadable token is not reported as expiring.
 */
#include "core/client/jwt.h"

#include <cmath>
#include <cstdint>
#include <string>

#include <absl/strings/escaping.h>
#include <nlohmann/json.hpp>

namespace zem::client {

std::optional<absl::Time> jwtExpiry(std::string_view token) {
  const size_t first = token.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  const size_t second = token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view payload = token.substr(first + 1, second - first - 1);
  while (!payload.empty() && payload.back() == '=') payload.remove_suffix(1);
  for (char c : payload) {
    // Only the URL-safe alphabet, without padding or white space.
    bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return std::nullopt;
  }
  // Four characters carry three bytes; one left over holds only 6 bits, less than a byte.
  if (payload.size() % 4 == 1) return std::nullopt;
  std::string decoded;
  if (!absl::WebSafeBase64Unescape(absl::string_view(payload.data(), payload.size()), &decoded))
    return std::nullopt;
  nlohmann::json claims = nlohmann::json::parse(decoded, nullptr, /*allow_exceptions=*/false);
  if (!claims.is_object()) return std::nullopt;
  auto exp = claims.find("exp");
  if (exp == claims.end() || !exp->is_number()) return std::nullopt;
  // Read as int64_t, such a value would turn negative and look long expired.
  if (exp->is_number_unsigned() && exp->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
    return absl::InfiniteFuture();
  }
  if (exp->is_number_integer()) return absl::FromUnixSeconds(exp->get<int64_t>());
  const double seconds = exp->get<double>();
  if (!std::isfinite(seconds)) return std::nullopt;
  // Casting a double outside the int64_t range is undefined, so huge values become infinite times
  // first.
  if (std::fabs(seconds) > 9e15) return seconds > 0 ? absl::InfiniteFuture() : absl::InfinitePast();
  // 1700000000.25 becomes 1700000000 s plus 250000000 ns.
  const double whole = std::trunc(seconds);
  return absl::FromUnixSeconds(static_cast<int64_t>(whole)) +
         absl::Nanoseconds(static_cast<int64_t>((seconds - whole) * 1e9));
}

bool jwtExpiresSoon(std::string_view token, absl::Duration window, absl::Time now) {
  std::optional<absl::Time> expiry = jwtExpiry(token);
  return expiry && *expiry - now < window;
}

}  // namespace zem::client
