/*
 * Tests the drafts that ReplyDraft prepares and the helpers it uses for recipients and subjects.
 * Most cases start from one of two sample messages, one received by the viewer and one written by
 * the viewer, and change just the fields under test. The samples mix upper and lower case in
 * addresses on purpose, and the send time and zone are fixed so that the printed dates are stable.
 */
#include "core/drafts/reply.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/models/json.h"

namespace zem::address {
// Lets GoogleTest print an address readably when a match fails. It must stand in the address
// namespace, since the lookup goes by the argument's type.
inline void PrintTo(const Address& a, std::ostream* os) {
  *os << "{\"" << a.Name << "\", \"" << a.Email << "\"}";
}
}  // namespace zem::address

namespace zem::drafts {
namespace {

using address::Address;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::string_view kMe = "me@x.com";

// 2024-03-05 09:07 in a zone five hours behind UTC: a Tuesday.
const absl::TimeZone kZone = absl::FixedTimeZone(-5 * 3600);
// The same instant is 14:07 in UTC, which the zone test further down relies on.
const absl::Time kSent = absl::FromCivil(absl::CivilSecond(2024, 3, 5, 9, 7, 0), kZone);

// The viewer stands in To in upper case, the subject already has a "Re:", and the body holds a
// carriage return and an empty line, so one sample serves several tests.
models::Message fromAnn() {
  models::Message m;
  m.From = "Ann Lee <ann@x.com>";
  m.To = "ME@X.com, Bob <bob@x.com>";
  m.Cc = "Carol <carol@x.com>";
  m.Subject = "Re: Budget";
  m.Date = kSent;
  m.MessageID = "<m1@x.com>";
  m.BodyText = "Numbers attached.\r\n\nThanks";
  return m;
}

// From spells the viewer's address with a capital, so the message counts as the viewer's own just
// when case is ignored. Cc repeats a To address in another case, to test removal across the two
// lists.
models::Message fromMe() {
  models::Message m = fromAnn();
  m.From = "Me <Me@x.com>";
  m.To = "Ann Lee <ann@x.com>, me@x.com";
  m.Cc = "Dan <dan@x.com>, ann@X.com";
  return m;
}

TEST(ReplyDraftTest, RecipientsByModeAndSender) {
  struct Case {
    std::string name;
    std::string mode;
    models::Message message;
    std::vector<Address> to, cc;
  };
  // In the row for replying to all on one's own message, To loses the viewer and keeps one
  // address; Cc then loses that same address and keeps the other. The last row shows that an
  // unknown mode is not treated as a near match.
  const Case cases[] = {
      {"reply goes to the sender alone", "reply", fromAnn(), {{"Ann Lee", "ann@x.com"}}, {}},
      {"reply all adds the other recipients, not the viewer",
       "replyAll",
       fromAnn(),
       {{"Ann Lee", "ann@x.com"}, {"Bob", "bob@x.com"}},
       {{"Carol", "carol@x.com"}}},
      {"reply to one's own message goes to its recipients",
       "reply",
       fromMe(),
       {{"Ann Lee", "ann@x.com"}},
       {}},
      {"reply all to one's own message keeps its copies, minus those already in To",
       "replyAll",
       fromMe(),
       {{"Ann Lee", "ann@x.com"}},
       {{"Dan", "dan@x.com"}}},
      {"forward has no recipients", "forward", fromAnn(), {}, {}},
      {"an unknown mode has no recipients", "replyToAll", fromAnn(), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Draft d = ReplyDraft(c.mode, kMe, kZone, c.message);
    EXPECT_EQ(d.To, c.to);
    EXPECT_EQ(d.Cc, c.cc);
    EXPECT_THAT(d.Bcc, IsEmpty());
    // Quoted text must not leak into the body, which belongs to the user.
    EXPECT_EQ(d.Body, "");
  }
}

TEST(ReplyDraftTest, ReplyAllListsEachPersonOnceAndPrefersTo) {
  models::Message m = fromAnn();
  // With the sender put in front, To has five entries; the viewer and the second spelling of bob
  // drop out, leaving three. Carol stays in To without a name, even though the Cc entry has one.
  // From Cc just the first dan is left: the others are repeats, the viewer, or already in To.
  m.To = "Bob <bob@x.com>, me@x.com, BOB <Bob@X.com>, carol@x.com";
  m.Cc = "Carol C <CAROL@x.com>, Dan <dan@x.com>, dan@x.com, Me Again <mE@x.com>, ann@x.com";
  const Draft d = ReplyDraft("replyAll", "Me@X.com", kZone, m);
  EXPECT_THAT(d.To, ElementsAre(Address{"Ann Lee", "ann@x.com"}, Address{"Bob", "bob@x.com"},
                                Address{"", "carol@x.com"}));
  EXPECT_THAT(d.Cc, ElementsAre(Address{"Dan", "dan@x.com"}));
}

TEST(ReplyDraftTest, ReplyQuotesTheMessageUnderAnAttribution) {
  const Draft d = ReplyDraft("reply", kMe, kZone, fromAnn());
  EXPECT_EQ(d.Subject, "Re: Budget");
  EXPECT_EQ(d.InReplyTo, "<m1@x.com>");
  // The carriage return stays: lines split at line feeds only.
  EXPECT_EQ(d.Quoted, "On Tue, Mar 5 at 9:07 AM, Ann Lee wrote:\n> Numbers attached.\r\n> \n> Thanks");
}

TEST(ReplyDraftTest, ForwardCarriesTheHeadersAsReceived) {
  models::Message m = fromAnn();
  // The two leading spaces follow the one in "From: ", so three are expected below. A parsed and
  // rewritten address would lose them.
  m.From = "  Ann Lee   <ann@x.com>";
  const Draft d = ReplyDraft("forward", kMe, kZone, m);
  EXPECT_EQ(d.Subject, "Fwd: Budget");
  EXPECT_EQ(d.InReplyTo, "");
  EXPECT_EQ(d.Quoted,
            "---------- Forwarded message ----------\n"
            "From:   Ann Lee   <ann@x.com>\n"
            "Date: Tue, Mar 5 at 9:07 AM\n"
            "Subject: Re: Budget\n"
            "To: ME@X.com, Bob <bob@x.com>\n"
            "\n"
            "Numbers attached.\r\n\nThanks");
}

TEST(ReplyDraftTest, Subjects) {
  struct Case {
    std::string subject;
    std::string reply;
    std::string forward;
  };
  // Stacked prefixes are removed whatever their case, then a single new one is added. A subject of
  // prefixes alone leaves nothing, which gives an empty reply subject but a bare "Fwd: ".
  const Case cases[] = {
      {"Budget", "Re: Budget", "Fwd: Budget"},
      {"RE: fwd: Budget", "Re: Budget", "Fwd: Budget"},
      {"", "", "Fwd: "},
      {"Re:", "", "Fwd: "},
      {"  Fw: Re:  ", "", "Fwd: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject);
    EXPECT_EQ(ReplySubject(c.subject), c.reply);
    EXPECT_EQ(ForwardSubject(c.subject), c.forward);
    // The same cases go through ReplyDraft as well, to show that the mode picks the matching
    // subject function.
    models::Message m = fromAnn();
    m.Subject = c.subject;
    EXPECT_EQ(ReplyDraft("replyAll", kMe, kZone, m).Subject, c.reply);
    EXPECT_EQ(ReplyDraft("forward", kMe, kZone, m).Subject, c.forward);
  }
}

TEST(ReplyDraftTest, TextToQuote) {
  struct Case {
    std::string name;
    std::string text, html;
    std::string want;
  };
  // Text made of spaces and line feeds counts as missing, so the HTML is used, with paragraphs
  // turned into lines and "&amp;" decoded. With neither form present, one empty quoted line
  // remains.
  const Case cases[] = {
      {"plain text wins", "Plain", "<p>Html</p>", "On Tue, Mar 5 at 9:07 AM, Ann Lee wrote:\n> Plain"},
      {"blank plain text falls back to the HTML", " \n ", "<p>First</p><p>Second &amp; last</p>",
       "On Tue, Mar 5 at 9:07 AM, Ann Lee wrote:\n> First\n> Second & last"},
      {"no body at all", "", "", "On Tue, Mar 5 at 9:07 AM, Ann Lee wrote:\n> "},
      {"trailing line feed gives an empty quoted line", "Hi\n", "",
       "On Tue, Mar 5 at 9:07 AM, Ann Lee wrote:\n> Hi\n> "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    models::Message m = fromAnn();
    m.BodyText = c.text;
    m.BodyHTML = c.html;
    EXPECT_EQ(ReplyDraft("reply", kMe, kZone, m).Quoted, c.want);
  }
}

TEST(ReplyDraftTest, AttributionWithoutNameOrDate) {
  models::Message m = fromAnn();
  m.From = "ann@x.com";
  // A missing date prints as empty text, and the words around it stay: "On , " in a reply and
  // "Date: " in a forward. A sender without a name is shown by address.
  m.Date.reset();
  m.BodyText = "Hi";
  EXPECT_EQ(ReplyDraft("reply", kMe, kZone, m).Quoted, "On , ann@x.com wrote:\n> Hi");
  EXPECT_THAT(ReplyDraft("forward", kMe, kZone, m).Quoted, ::testing::HasSubstr("\nDate: \n"));
}

TEST(ReplyDraftTest, DateIsPrintedInTheGivenZone) {
  // The sample was sent at 9:07 AM, five hours behind UTC, so the UTC zone must print 2:07 PM.
  const Draft d = ReplyDraft("reply", kMe, absl::UTCTimeZone(), fromAnn());
  EXPECT_THAT(d.Quoted, ::testing::StartsWith("On Tue, Mar 5 at 2:07 PM, Ann Lee wrote:"));
}

TEST(ReplyDraftTest, ListsAreWrittenAsArraysEvenWhenEmpty) {
  const std::string json = models::Encode(ReplyDraft("forward", kMe, kZone, fromAnn()));
  EXPECT_THAT(json, ::testing::StartsWith(R"({"to":[],"cc":[],"bcc":[],"subject":"Fwd: Budget",)"));
}

TEST(DedupeTest, KeepsFirstOccurrenceAndDropsViewerAndTaken) {
  // The second spelling of ann and the viewer drop out by case-blind comparison. The last two
  // entries differ in the case of "Ä", so lower-casing has to cover letters beyond ASCII. Kept
  // entries retain their original spelling.
  const std::vector<Address> list = {{"Ann", "Ann@x.com"}, {"Me", "ME@x.com"},     {"Ann again", "ann@X.COM"},
                                     {"Bob", "bob@x.com"}, {"Ärne", "ÄRNE@x.com"}, {"", "ärne@x.com"}};
  EXPECT_THAT(dedupe(list, "me@x.com"), ElementsAre(Address{"Ann", "Ann@x.com"}, Address{"Bob", "bob@x.com"},
                                                    Address{"Ärne", "ÄRNE@x.com"}));
  // With two more addresses taken, just the first entry is left; the taken ones are given in lower
  // case, as dedupe expects.
  EXPECT_THAT(dedupe(list, "me@x.com", {"bob@x.com", "ärne@x.com"}),
              ElementsAre(Address{"Ann", "Ann@x.com"}));
  EXPECT_THAT(dedupe({}, "me@x.com"), IsEmpty());
}

}  // namespace
}  // namespace zem::drafts
