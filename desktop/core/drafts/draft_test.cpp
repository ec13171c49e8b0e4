/*
 * Fixes how a draft behaves and how it looks as JSON. Tables cover the empty and sendable checks
 * and the recipient summary, and direct examples cover header formatting and the compose request.
 * The JSON tests pin down the written form and what decoding accepts.
 */
#include "core/drafts/draft.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/models/json.h"

namespace zem::drafts {
namespace {

using address::Address;

TEST(DraftTest, IsEmptyAndCanSend) {
  struct Case {
    std::string name;
    std::vector<Address> to, cc, bcc;
    std::string body, quoted;
    bool empty, canSend;
  };
  const Address ann{"Ann", "ann@x.com"};
  const Case cases[] = {
      {"recipient and body", {ann}, {}, {}, "Hi", "", false, true},
      {"blank body, no quote", {ann}, {}, {}, " \n\t\u00a0", "", true, false},
      {"blank body with quote", {ann}, {}, {}, "  ", "> earlier", true, true},
      {"only a copy recipient", {}, {ann}, {}, "Hi", "", false, true},
      {"only a blind copy recipient", {}, {}, {ann}, "Hi", "", false, true},
      {"no recipient", {}, {}, {}, "Hi", "> earlier", false, false},
      {"nothing at all", {}, {}, {}, "", "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Draft d;
    d.To = c.to;
    d.Cc = c.cc;
    d.Bcc = c.bcc;
    // Set in all the cases, including "nothing at all", so a check that began to look at the
    // subject would fail there.
    d.Subject = "Subject counts for nothing";
    d.Body = c.body;
    d.Quoted = c.quoted;
    EXPECT_EQ(d.IsEmpty(), c.empty);
    EXPECT_EQ(d.CanSend(), c.canSend);
  }
}

TEST(DraftTest, FormatAllJoinsHeaderItems) {
  EXPECT_EQ(formatAll({}), "");
  EXPECT_EQ(formatAll({{"", "ann@x.com"}}), "ann@x.com");
  // A name with a comma must be quoted, or the comma would read as the end of a list item. An
  // address without a name is written bare, without angle brackets.
  EXPECT_EQ(formatAll({{"Lee, Ann", "ann@x.com"}, {"Bob", "bob@x.com"}, {"", "c@x.com"}}),
            "\"Lee, Ann\" <ann@x.com>, Bob <bob@x.com>, c@x.com");
}

TEST(DraftTest, RequestBuildsTheComposeBody) {
  Draft d;
  d.To = {{"Lee, Ann", "ann@x.com"}, {"", "bob@x.com"}};
  d.Cc = {{"Carol", "carol@x.com"}};
  d.Subject = "Re: Budget";
  // The line feed at the end matters below: it stays, and the separator adds two more, giving
  // three before the quoted text.
  d.Body = "Sounds good\n";
  d.InReplyTo = "<m1@x.com>";
  const std::vector<models::OutgoingAttachment> files = {{"a.txt", "text/plain", "aGk="}};
  const absl::Time at = absl::FromUnixSeconds(1'750'000'000);

  const models::ComposeRequest plain = d.Request(files, at);
  EXPECT_EQ(plain.To, "\"Lee, Ann\" <ann@x.com>, bob@x.com");
  EXPECT_EQ(plain.Cc, "Carol <carol@x.com>");
  EXPECT_EQ(plain.Bcc, "");
  EXPECT_EQ(plain.Subject, "Re: Budget");
  EXPECT_EQ(plain.Body, "Sounds good\n");
  EXPECT_EQ(plain.InReplyTo, "<m1@x.com>");
  EXPECT_EQ(plain.Attachments, files);
  EXPECT_EQ(plain.SendAt, at);

  d.Quoted = "On Mon, Ann wrote:\n> numbers";
  // The send time is left to its default here, so the request must carry none.
  const models::ComposeRequest quoted = d.Request({});
  EXPECT_EQ(quoted.Body, "Sounds good\n\n\nOn Mon, Ann wrote:\n> numbers");
  EXPECT_FALSE(quoted.SendAt.has_value());
  EXPECT_TRUE(quoted.Attachments.empty());
}

TEST(DraftTest, RecipientSummary) {
  struct Case {
    std::vector<Address> to, cc, bcc;
    std::string want;
  };
  // Blind copies are neither named nor counted: the row with three To recipients and one Bcc says
  // "1 more", not "2 more". A recipient without a name appears by full address, and To comes
  // before Cc.
  const Case cases[] = {
      {{}, {}, {{"Bcc Only", "b@x.com"}}, ""},
      {{{"Ann Lee", "ann@x.com"}}, {}, {}, "Ann"},
      {{{"", "ann@x.com"}}, {}, {}, "ann@x.com"},
      {{}, {{"", "carol@x.com"}}, {}, "carol@x.com"},
      {{{"Ann Lee", "ann@x.com"}}, {{"Bob", "bob@x.com"}}, {}, "Ann & Bob"},
      {{{"Ann Lee", "ann@x.com"}, {"Bob", "bob@x.com"}},
       {{"", "carol@x.com"}, {"Dan", "dan@x.com"}},
       {},
       "Ann, Bob & 2 more"},
      {{{"Ann Lee", "ann@x.com"}, {"Bob", "bob@x.com"}, {"Cy", "c@x.com"}},
       {},
       {{"Zed", "z@x.com"}},
       "Ann, Bob & 1 more"},
      // A name that is itself an address shortens to its local part.
      {{{"ann@x.com", "ann@x.com"}}, {}, {}, "ann"},
  };
  for (const Case& c : cases) {
    Draft d;
    d.To = c.to;
    d.Cc = c.cc;
    d.Bcc = c.bcc;
    EXPECT_EQ(d.RecipientSummary(), c.want);
  }
}

// The expected text also fixes the key order, which follows Draft::fields().
TEST(DraftJSONTest, KeysAndEmptyListsAreAlwaysWritten) {
  Draft d;
  d.To = {{"Ann", "ann@x.com"}};
  EXPECT_EQ(
      models::Encode(d),
      R"({"to":[{"name":"Ann","email":"ann@x.com"}],"cc":[],"bcc":[],"subject":"","body":"","quoted":"",)"
      R"("in_reply_to":""})");
}

TEST(DraftJSONTest, DecodesTheInterfaceForm) {
  // Leaves out "bcc", "quoted" and the recipient's name, and sends "cc" as null; these must all
  // decode to empty values.
  const auto d = models::Decode<Draft>(
      R"({"to":[{"email":"ann@x.com"}],"cc":null,"subject":"Hi","body":"Text","in_reply_to":"<m@x>"})");
  ASSERT_TRUE(d.ok()) << d.error().text();
  Draft want;
  want.To = {{"", "ann@x.com"}};
  want.Subject = "Hi";
  want.Body = "Text";
  want.InReplyTo = "<m@x>";
  EXPECT_EQ(*d, want);
  // A plain string where a list belongs is an error and is not taken as a single recipient.
  EXPECT_FALSE(models::Decode<Draft>(R"({"to":"ann@x.com"})").ok());
}

}  // namespace
}  // namespace zem::drafts
