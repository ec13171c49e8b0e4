/*
 * Signs and checks access tokens, and derives short numeric codes from a shared secret and the
 * time. Both halves are stateless: the caller passes in the key or secret and the current time, so
 * a result can be recomputed from its inputs. Verification answers with an empty optional or false
 * for the refusals it detects, without saying which check failed.
 */
#include "devserver/tokens.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "devserver/crypto.h"

namespace zem::devserver::tokens {

namespace {

constexpr std::string_view kHeader = R"({"alg":"HS256","typ":"JWT"})";

std::string codeForStep(std::string_view secret, int64_t step) {
  std::string counter(8, '\0');
  // The step is written as eight bytes with the highest first, the counter form the code standard
  // hashes.
  for (int i = 7; i >= 0; --i) {
    counter[static_cast<size_t>(i)] = static_cast<char>(step & 0xff);
    step >>= 8;
  }
  std::string mac = crypto::HmacSha1(secret, counter);
  // The low four bits give an offset of 0 to 15, so the four bytes read end at index 18 at most,
  // inside the 20-byte SHA-1 result.
  int offset = mac.back() & 0x0f;
  auto byte = [&](int k) { return static_cast<uint32_t>(static_cast<unsigned char>(mac[offset + k])); };
  uint32_t bin = ((byte(0) & 0x7f) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
  char buf[8];
  // Zero padding keeps six characters: 42 becomes "000042".
  std::snprintf(buf, sizeof buf, "%06u", bin % 1000000u);
  return buf;
}

}  // namespace

std::string SignAccessToken(std::string_view key, int64_t user_id, absl::Time now, absl::Duration ttl) {
  nlohmann::ordered_json payload = {{"sub", std::to_string(user_id)},
                                    {"iat", absl::ToUnixSeconds(now)},
                                    {"exp", absl::ToUnixSeconds(now + ttl)},
                                    {"jti", crypto::RandomHex(8)}};
  std::string signing = crypto::Base64Url(kHeader) + "." + crypto::Base64Url(payload.dump());
  return signing + "." + crypto::Base64Url(crypto::HmacSha256(key, signing));
}

std::optional<int64_t> VerifyAccessToken(std::string_view key, std::string_view token, absl::Time now) {
  size_t a = token.find('.');
  if (a == std::string_view::npos) return std::nullopt;
  size_t b = token.find('.', a + 1);
  if (b == std::string_view::npos || token.find('.', b + 1) != std::string_view::npos) return std::nullopt;
  std::string_view signing = token.substr(0, b);
  auto sig = crypto::DecodeBase64Url(token.substr(b + 1));
  // The signature covers the encoded text as received, so it is checked before any JSON is parsed.
  if (!sig || !crypto::ConstantTimeEqual(*sig, crypto::HmacSha256(key, signing))) return std::nullopt;
  auto header = crypto::DecodeBase64Url(token.substr(0, a));
  auto payload = crypto::DecodeBase64Url(token.substr(a + 1, b - a - 1));
  if (!header || !payload) return std::nullopt;
  auto h = nlohmann::json::parse(*header, nullptr, false);
  auto p = nlohmann::json::parse(*payload, nullptr, false);
  if (!h.is_object() || !p.is_object()) return std::nullopt;
  // Only the algorithm this server signs with; "none" or a public-key algorithm is never trusted.
  if (h.value("alg", "") != "HS256") return std::nullopt;
  if (!p.contains("exp") || !p["exp"].is_number() || !p.contains("sub") || !p["sub"].is_string()) {
    return std::nullopt;
  }
  // The expiry second itself is already too late: "exp" 1000 is refused when now is 1000.
  if (p["exp"].get<double>() <= static_cast<double>(absl::ToUnixSeconds(now))) return std::nullopt;
  try {
    size_t used = 0;
    const std::string sub = p["sub"].get<std::string>();
    int64_t id = std::stoll(sub, &used);
    // stoll stops at the first non-digit, so "42abc" would pass as 42 without this check.
    if (used != sub.size()) return std::nullopt;
    return id;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string TotpCode(std::string_view secret, absl::Time at) {
  return codeForStep(secret, absl::ToUnixSeconds(at) / 30);
}

bool VerifyTotp(std::string_view secret, std::string_view code, absl::Time now) {
  if (code.size() != 6) return false;
  int64_t step = absl::ToUnixSeconds(now) / 30;
  bool ok = false;
  // The |= compares all three steps even after a match. At second 1000 the step is 33, so codes of
  // steps 32 to 34 pass.
  for (int64_t d = -1; d <= 1; ++d) ok |= crypto::ConstantTimeEqual(codeForStep(secret, step + d), code);
  return ok;
}

}  // namespace zem::devserver::tokens
