/*
 * Pins down the exact text the registry encoder writes and what the decoder accepts. Encoding is
 * compared with literal strings, so a change in key order, indentation or omitted keys shows up at
 * once. Decoding is checked for round trips, for nulls and unknown keys that it tolerates, and for
 * malformed input that it refuses.
 */
#include "core/accounts/registry_codec.h"

#include <gtest/gtest.h>

namespace zem::accounts {
namespace {

TEST(RegistryCodecTest, EncodesKeysInFixedOrderWithTwoSpaceIndentAndNoFinalNewline) {
  RegistryData data;
  // The first account has an empty display name, so its "display_name" key must be missing from
  // the expected text.
  data.Accounts = {{"u-2", "bo@example.com", "", "https://mail.example"},
                   {"u-1", "ann@example.com", "Ann Lee", "http://127.0.0.1:8025"}};
  data.Current = "u-1";
  // Filled with "u-2" first, yet written with "u-1" first, because std::map iterates in key order.
  // The accounts above keep their vector order.
  data.RecentSearches.emplace();
  (*data.RecentSearches)["u-2"] = {};
  (*data.RecentSearches)["u-1"] = {"from:bo", "invoice"};

  // An account's empty list is still written as [], while a wholly empty map would be left out.
  EXPECT_EQ(EncodeRegistry(data), R"({
  "accounts": [
    {
      "id": "u-2",
      "email": "bo@example.com",
      "server_url": "https://mail.example"
    },
    {
      "id": "u-1",
      "email": "ann@example.com",
      "display_name": "Ann Lee",
      "server_url": "http://127.0.0.1:8025"
    }
  ],
  "current": "u-1",
  "recent_searches": {
    "u-1": [
      "from:bo",
      "invoice"
    ],
    "u-2": []
  }
})");
}

TEST(RegistryCodecTest, EmptyRegistryKeepsAccountsArrayAndDropsEmptyOptionalKeys) {
  EXPECT_EQ(EncodeRegistry({}), "{\n  \"accounts\": []\n}");
  RegistryData data;
  // The map now exists but holds nothing, and must encode just like the absent one above.
  data.RecentSearches.emplace();
  EXPECT_EQ(EncodeRegistry(data), "{\n  \"accounts\": []\n}");
}

TEST(RegistryCodecTest, NonASCIITextIsWrittenAsIs) {
  RegistryData data;
  data.Accounts = {{"u", "zoë@example.com", "Zoë", "https://x"}};
  const std::string out = EncodeRegistry(data);
  EXPECT_NE(out.find("\"display_name\": \"Zoë\""), std::string::npos) << out;
  EXPECT_EQ(DecodeRegistry(out)->Accounts, data.Accounts);
}

TEST(RegistryCodecTest, DecodeRoundTripsAndIgnoresUnknownKeys) {
  RegistryData data;
  data.Accounts = {{"u-1", "ann@example.com", "Ann", "https://a"}};
  data.Current = "u-1";
  data.RecentSearches.emplace();
  (*data.RecentSearches)["u-1"] = {"x"};
  EXPECT_EQ(DecodeRegistry(EncodeRegistry(data)), data);

  // The unknown keys sit both at the top level and inside an account, and one holds a nested
  // object.
  const auto decoded = DecodeRegistry(R"({"version": 3, "accounts": [{"id": "u-1", "email": "a@x",
      "server_url": "https://a", "avatar": "?"}], "current": "u-1", "theme": {"dark": true}})");
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->Accounts, (std::vector<Account>{{"u-1", "a@x", "", "https://a"}}));
  EXPECT_EQ(decoded->Current, "u-1");
  EXPECT_FALSE(decoded->RecentSearches.has_value());
}

TEST(RegistryCodecTest, NullsReadAsEmpty) {
  const auto decoded =
      DecodeRegistry(R"({"accounts": null, "current": null, "recent_searches": {"u": null}})");
  ASSERT_TRUE(decoded.has_value());
  EXPECT_TRUE(decoded->Accounts.empty());
  EXPECT_EQ(decoded->Current, "");
  // The null belongs to one account's list, so the map exists and has an entry for "u".
  ASSERT_TRUE(decoded->RecentSearches.has_value());
  EXPECT_TRUE(decoded->RecentSearches->at("u").empty());
}

// Files written by hand or by older builds hold nulls in places the encoder never puts them.
TEST(RegistryCodecTest, NullsAnywhereReadAsEmptyValues) {
  struct Case {
    const char* text;
    RegistryData want;
  };
  // A null element is not skipped: it becomes an account with empty fields, or an empty search
  // text. The last case shows that an empty map decodes as present, not absent.
  const Case cases[] = {
      {"null", {}},
      {" {} ", {}},
      {R"({"accounts": [null, {"id": "u-1", "email": null, "display_name": null, "server_url": "https://a"}]})",
       {{{}, {"u-1", "", "", "https://a"}}, "", std::nullopt}},
      {R"({"recent_searches": {"u-1": ["x", null], "u-2": []}})",
       {{}, "", std::map<std::string, std::vector<std::string>>{{"u-1", {"x", ""}}, {"u-2", {}}}}},
      {R"({"recent_searches": {}})", {{}, "", std::map<std::string, std::vector<std::string>>{}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeRegistry(c.text), c.want) << c.text;
  }
}

TEST(RegistryCodecTest, RefusesTextOfAnotherShape) {
  // The first three are not valid JSON, the next two have the wrong top-level type, and the rest
  // hide one wrongly typed value deeper down. Any of these rejects the whole text; no partly
  // filled registry comes back.
  const char* broken[] = {
      "",
      "{",
      "{\"accounts\": [}",
      "[]",
      "\"accounts\"",
      R"({"accounts": {}})",
      R"({"accounts": ["u-1"]})",
      R"({"accounts": [{"id": 7}]})",
      R"({"current": 1})",
      R"({"recent_searches": []})",
      R"({"recent_searches": {"u": "x"}})",
      R"({"recent_searches": {"u": [1]}})",
  };
  for (const char* text : broken) {
    EXPECT_EQ(DecodeRegistry(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace zem::accounts
