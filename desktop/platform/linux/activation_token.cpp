/*
 * Holds one activation token for the whole process and reads times out of startup identifiers.
 */
#include "platform/linux/activation_token.h"

#include <charconv>
#include <mutex>
#include <utility>

namespace zem::platform {

namespace {

std::mutex tokenMutex;
std::string offeredToken;

}  // namespace

void OfferActivationToken(std::string token) {
  std::lock_guard lock(tokenMutex);
  // A newer token replaces one that was not taken.
  offeredToken = std::move(token);
}

std::string TakeActivationToken() {
  std::lock_guard lock(tokenMutex);
  // Reading and clearing under one lock lets a token be used once.
  return std::exchange(offeredToken, std::string());
}

std::optional<uint32_t> StartupIdTime(std::string_view startup_id) {
  size_t at = startup_id.rfind("_TIME");
  if (at == std::string_view::npos) return std::nullopt;
  // Skips the five characters of "_TIME": "app_TIME1234" leaves "1234".
  std::string_view digits = startup_id.substr(at + 5);
  uint32_t time = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
  // Refuses missing digits, trailing text, values beyond 32 bits and zero.
  if (ec != std::errc() || end != digits.data() + digits.size() || time == 0) return std::nullopt;
  return time;
}

}  // namespace zem::platform
