/*
 * Pins down the stored JSON form of a token pair and the behaviour of the in-memory store.
 * Encoding is compared with exact strings, because key order and the omitted empty refresh token
 * are part of the format. Decoding is tested by round trips and by texts that must yield nothing.
 */
#include "core/accounts/credentials.h"

#include <gtest/gtest.h>

namespace zem::accounts {
namespace {

TEST(CredentialsTest, EncodeWritesTokenFirstAndLeavesOutEmptyRefreshToken) {
  EXPECT_EQ(EncodeCredentials({"a.b.c", "r-1"}), R"({"token":"a.b.c","refresh_token":"r-1"})");
  EXPECT_EQ(EncodeCredentials({"a.b.c", ""}), R"({"token":"a.b.c"})");
  EXPECT_EQ(EncodeCredentials({"quote\"back\\slash", ""}), R"({"token":"quote\"back\\slash"})");
}

TEST(CredentialsTest, EncodeSurvivesInvalidUTF8) {
  // The byte 0xFF never occurs in UTF-8; it comes out as U+FFFD, the bytes EF BF BD, so the result
  // is still valid JSON.
  const std::string encoded = EncodeCredentials({"tok\xff", ""});
  EXPECT_EQ(encoded, "{\"token\":\"tok\xef\xbf\xbd\"}");
}

TEST(CredentialsTest, DecodeRoundTripsAndRefusesUnusableText) {
  EXPECT_EQ(DecodeCredentials(EncodeCredentials({"t", "r"})), (Credentials{"t", "r"}));
  EXPECT_EQ(DecodeCredentials(EncodeCredentials({"t", ""})), (Credentials{"t", ""}));
  // A null refresh token reads as empty and an unknown key is ignored; the next case shows that
  // key order does not matter.
  EXPECT_EQ(DecodeCredentials(R"({"token":"t","refresh_token":null,"extra":1})"), (Credentials{"t", ""}));
  EXPECT_EQ(DecodeCredentials(R"({"refresh_token":"r","token":"t"})"), (Credentials{"t", "r"}));

  // One bad part spoils the whole text: a refresh token of the wrong type or anything after the
  // object refuses even a good access token.
  const char* unusable[] = {
      "",
      "not json",
      R"({"token":"t")",
      R"(["t","r"])",
      R"("t")",
      "null",
      R"({"token":""})",
      R"({"refresh_token":"r"})",
      R"({"token":null,"refresh_token":"r"})",
      R"({"token":42})",
      R"({"token":"t","refresh_token":7})",
      R"({"token":"t"} trailing)",
  };
  for (const char* text : unusable) {
    EXPECT_EQ(DecodeCredentials(text), std::nullopt) << text;
  }
}

TEST(MemoryCredentialStoreTest, HoldsACopyOfTheLastSaveUntilCleared) {
  MemoryCredentialStore store;
  EXPECT_EQ(store.Load(), std::nullopt);

  Credentials creds{"t1", "r1"};
  store.Save(creds);
  // Changing the caller's value, and later the loaded one, shows that neither shares state with
  // the store.
  creds.Token = "changed after saving";
  ASSERT_EQ(store.Load(), (Credentials{"t1", "r1"}));

  auto loaded = store.Load();
  loaded->Token = "changed after loading";
  EXPECT_EQ(store.Load(), (Credentials{"t1", "r1"}));

  store.Save({"t2", ""});
  EXPECT_EQ(store.Load(), (Credentials{"t2", ""}));

  store.Clear();
  EXPECT_EQ(store.Load(), std::nullopt);
}

}  // namespace
}  // namespace zem::accounts
