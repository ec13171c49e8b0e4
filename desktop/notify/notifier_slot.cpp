/*
 * Shares one notifier between threads, sends through it when there is one, and makes the random
 * identifiers for notifications.
 */
#include "notify/notifier_slot.h"

#include <array>
#include <cstdint>
#include <random>

#include <openssl/rand.h>

namespace zem::notify {

std::shared_ptr<platform::Notifier> NotifierSlot::Get() const {
  std::lock_guard lk(mu_);
  return notifier_;
}

void NotifierSlot::Set(std::shared_ptr<platform::Notifier> notifier) {
  std::lock_guard lk(mu_);
  notifier_ = std::move(notifier);
}

std::string NewNotificationID() {
  std::array<uint8_t, 16> b{};
  if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) {
    // An identifier only has to be unique among shown notifications; any random source will do.
    std::random_device rd;
    for (auto& x : b) x = static_cast<uint8_t>(rd());
  }
  // Byte 6 gets the version 4 in its high half and byte 8 the variant bits 10 at its top: 0xff
  // becomes 0x4f and 0xbf.
  b[6] = static_cast<uint8_t>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<uint8_t>((b[8] & 0x3f) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 0x0f];
  }
  return out;
}

void Send(const NotifierSlot& slot, const platform::Notification& notification, const LogSink& log) {
  // This copy keeps the notifier alive during the send, even if Set replaces it meanwhile.
  auto notifier = slot.Get();
  if (!notifier) return;
  if (Status sent = notifier->Send(notification); !sent.ok()) {
    Log(log, "notification: " + sent.error().text());
  }
}

}  // namespace zem::notify
