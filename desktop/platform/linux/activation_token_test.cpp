/*
 * Checks that an offered activation token is handed out once, and that a startup id's time is read
 * from its end. The first test needs a process where no token is pending, since it begins by
 * expecting an empty one.
 */
#include "platform/linux/activation_token.h"

#include <gtest/gtest.h>

namespace zem::platform {
namespace {

TEST(ActivationTokenTest, IsTakenOnceAndTheLatestWins) {
  EXPECT_EQ(TakeActivationToken(), "");
  OfferActivationToken("first");
  OfferActivationToken("second");
  EXPECT_EQ(TakeActivationToken(), "second");
  EXPECT_EQ(TakeActivationToken(), "");
}

TEST(ActivationTokenTest, StartupIdTime) {
  // The last `_TIME` counts, so 99 wins over 1; 4294967296 is one past uint32_t.
  const struct {
    const char* id;
    std::optional<uint32_t> time;
  } cases[] = {
      {"daemon-1234-host-zem-mail-1_TIME5678", 5678u},
      {"_TIME42", 42u},
      {"a_TIME1_TIME99", 99u},
      {"a_TIME4294967295", 4294967295u},
      {"a_TIME4294967296", std::nullopt},
      {"a_TIME0", std::nullopt},
      {"a_TIME", std::nullopt},
      {"a_TIME12x", std::nullopt},
      {"wayland-token-3f2a", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(StartupIdTime(c.id), c.time) << c.id;
}

}  // namespace
}  // namespace zem::platform
