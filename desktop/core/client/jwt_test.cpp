/*
 * Tests the expiry reader and the check for early renewal on tokens built here with a dummy
 * signature. Times are counted from a fixed instant and not from the clock, so the edges of the
 * window are exact.
 */
#include "core/client/jwt.h"

#include <gtest/gtest.h>

#include <absl/strings/escaping.h>

#include <string>

namespace zem::client {
namespace {

// Gives three parts already, so the "four parts" case needs only one more dot and suffix.
std::string token(const std::string& payload) {
  return absl::WebSafeBase64Escape(R"({"alg":"none"})") + "." + absl::WebSafeBase64Escape(payload) + ".sig";
}

TEST(Jwt, ExpiryIsReadFromTheMiddlePartOnly) {
  const absl::Time t = absl::FromUnixSeconds(1700000000);
  struct Case {
    std::string name;
    std::string token;
    std::optional<absl::Time> want;
  };
  // The fraction .25 is exact in binary, so the result can be compared for equality. The "standard
  // alphabet" payload fails on its + and /, not on its length: 26 characters leave a remainder of
  // 2, which the length check lets through.
  const Case cases[] = {
      {"integer exp", token(R"({"exp":1700000000,"sub":"u1"})"), t},
      {"fractional exp", token(R"({"exp":1700000000.25})"), t + absl::Milliseconds(250)},
      {"padded payload",
       absl::WebSafeBase64Escape("{}") + "." + absl::Base64Escape(R"({"exp":1700000000})") + ".s", t},
      {"no exp", token(R"({"sub":"u1"})"), std::nullopt},
      {"exp as text", token(R"({"exp":"1700000000"})"), std::nullopt},
      {"payload not an object", token("[1700000000]"), std::nullopt},
      {"payload not JSON", token("exp=1"), std::nullopt},
      {"two parts", "a." + absl::WebSafeBase64Escape(R"({"exp":1})"), std::nullopt},
      {"four parts", token(R"({"exp":1700000000})") + ".x", std::nullopt},
      {"standard alphabet", "a." + std::string("eyJleHAiOjE3MDAwMDAwMDB9+/") + ".c", std::nullopt},
      {"opaque token", "not-a-jwt", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(jwtExpiry(c.token), c.want) << c.name;
  }
}

TEST(Jwt, ExpiresSoonOnlyWithAKnownExpiryInsideTheWindow) {
  const absl::Time now = absl::FromUnixSeconds(1700000000);
  const absl::Duration window = absl::Minutes(5);
  // Whole seconds only, which loses nothing for the minute and hour offsets used below.
  auto at = [&](absl::Duration d) {
    return token("{\"exp\":" + std::to_string(absl::ToUnixSeconds(now + d)) + "}");
  };
  EXPECT_TRUE(jwtExpiresSoon(at(absl::Minutes(4)), window, now));
  EXPECT_FALSE(jwtExpiresSoon(at(absl::Minutes(6)), window, now));
  EXPECT_FALSE(jwtExpiresSoon(at(absl::Minutes(5)), window, now));  // strictly less than the window
  EXPECT_TRUE(jwtExpiresSoon(at(-absl::Hours(1)), window, now));    // already expired
  EXPECT_FALSE(jwtExpiresSoon("opaque", window, now));
}

}  // namespace
}  // namespace zem::client
