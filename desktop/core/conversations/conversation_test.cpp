/*
 * Checks how a list of messages is grouped into conversations, what a conversation then reports
 * about its messages, and how both are written as JSON. Most tests build messages with msg(), pass
 * them to Group or NewConversation, or fill a Conversation by hand, and compare IDs in order. Code
 * that fills Messages by hand lists the newest first, because no sorting happens on that path and
 * the expected values depend on the position.
 */
#include "core/conversations/conversation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/models/json.h"

namespace zem::conversations {
namespace {

using models::MessageLabel;
using models::MessageSummary;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Marks a message without a date, so -1 cannot also be used as a real minute offset.
constexpr int64_t kNoDate = -1;

// A message dated `minute` minutes after a fixed instant, or undated for kNoDate.
MessageSummary msg(std::string id, std::string subject, int64_t minute,
                   std::vector<std::string> flags = {"\\Seen"}) {
  // The default flags make a message read, so a test that wants an unread one must pass a list
  // without "\Seen".
  MessageSummary m;
  m.ID = std::move(id);
  m.Subject = std::move(subject);
  // Date stays unset for kNoDate, which is different from an early date: undated messages are
  // expected after all dated ones.
  if (minute != kNoDate) m.Date = absl::FromUnixSeconds(1'700'000'000 + minute * 60);
  m.Flags = std::move(flags);
  return m;
}

// Reducing messages to IDs lets an assertion check membership and order at once, with a short
// failure text.
std::vector<std::string> idsOf(const std::vector<MessageSummary>& messages) {
  std::vector<std::string> ids;
  for (const MessageSummary& m : messages) ids.push_back(m.ID);
  return ids;
}

std::vector<std::string> idsOf(const std::vector<Conversation>& conversations) {
  std::vector<std::string> ids;
  for (const Conversation& c : conversations) ids.push_back(c.ID);
  return ids;
}

// All three share the key "lunch". Minutes 3, 2 and 1 give the order 2, 1, 3, and the shown
// subject comes from the oldest message, "RE: Fwd: LUNCH", with its prefixes removed but its case
// kept.
TEST(GroupTest, JoinsSubjectsThatDifferOnlyInPrefixesAndCase) {
  const std::vector<MessageSummary> in = {
      msg("1", "Lunch", 2),
      msg("2", "Re: lunch", 3),
      msg("3", "RE: Fwd: LUNCH", 1),
  };
  const std::vector<Conversation> got = Group(in);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].ID, "subject:lunch");
  EXPECT_THAT(idsOf(got[0].Messages), ElementsAre("2", "1", "3"));
  EXPECT_EQ(got[0].Subject(), "LUNCH");
}

// Lowering only ASCII letters would leave Ü and Ä different from ü and ä and split this pair in
// two.
TEST(GroupTest, KeyUsesUnicodeLowerCase) {
  const std::vector<Conversation> got =
      Group({msg("1", "Ünïcode Ärger", 1), msg("2", "Fw: ÜNÏCODE ÄRGER", 2)});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].ID, "subject:ünïcode ärger");
}

// Blank subjects, and those made of nothing but prefixes, must not fall into one shared group.
// Each such message is keyed by its own ID instead, with "id:" in front so that the key differs in
// form from a subject key.
TEST(GroupTest, MessagesWithoutSubjectStandAlone) {
  const std::vector<Conversation> got = Group({
      msg("a", "", 5),
      msg("b", "   ", 4),
      msg("c", "Re:", 3),
      msg("d", "re: FWD:", 2),
      msg("e", "", 1),
  });
  EXPECT_THAT(idsOf(got), ElementsAre("id:a", "id:b", "id:c", "id:d", "id:e"));
  for (const Conversation& c : got) {
    EXPECT_EQ(c.Messages.size(), 1u);
    EXPECT_EQ(c.Subject(), "(no subject)");
  }
}

// Only the first "1" counts, even where a later copy has another subject, so no "moved elsewhere"
// conversation appears. Budget keeps minute 1 and sorts after Other at minute 2; had the copy from
// minute 10 counted, Budget would come first.
TEST(GroupTest, RepeatedIDCountsOnceWhereFirstListed) {
  const std::vector<Conversation> got = Group({
      msg("1", "Budget", 1),
      msg("2", "Other", 2),
      msg("1", "Moved elsewhere", 9),
      msg("1", "Budget", 10),
  });
  ASSERT_THAT(idsOf(got), ElementsAre("subject:other", "subject:budget"));
  ASSERT_EQ(got[1].Messages.size(), 1u);
  // The helper rebuilds the instant for minute 1, so the fixed base time is not repeated here.
  EXPECT_EQ(got[1].Messages[0].Date, msg("", "", 1).Date);
}

// Tie one and Tie two share minute 5 and keep their input order. The undated reply n2 joins the
// conversation of "new" without pulling it down, since the newest dated message decides the place.
TEST(GroupTest, OrdersNewestFirstWithUndatedLastAndStableTies) {
  const std::vector<MessageSummary> in = {
      msg("u1", "Undated", kNoDate), msg("t1", "Tie one", 5), msg("old", "Old", 1),
      msg("t2", "Tie two", 5),       msg("new", "New", 9),    msg("u2", "Re: undated", kNoDate),
      msg("n2", "Re: new", kNoDate),
  };
  const std::vector<Conversation> got = Group(in);
  EXPECT_THAT(idsOf(got), ElementsAre("subject:new", "subject:tie one", "subject:tie two", "subject:old",
                                      "subject:undated"));
  EXPECT_THAT(idsOf(got[0].Messages), ElementsAre("new", "n2"));
  EXPECT_THAT(idsOf(got[4].Messages), ElementsAre("u1", "u2"));
  // With no dated message in the conversation there is no date to report, rather than a default
  // one.
  EXPECT_FALSE(got[4].Date().has_value());
  // The caller's list keeps its order.
  EXPECT_THAT(idsOf(in), ElementsAre("u1", "t1", "old", "t2", "new", "u2", "n2"));
}

TEST(GroupTest, MovingOverloadGivesTheSameConversations) {
  std::vector<MessageSummary> in = {msg("1", "A", 3), msg("2", "Re: a", 1), msg("3", "B", 2),
                                    msg("1", "C", 4)};
  // A heap string hands over its buffer when moved, so reading a message after it was moved from
  // is likely to show up as a difference here.
  in[0].Snippet = "long enough to live on the heap, not in a small-string buffer";
  // The copying call has to come first, because the list may be emptied by the move below.
  const std::vector<Conversation> copied = Group(in);
  EXPECT_EQ(Group(std::move(in)), copied);
}

TEST(GroupTest, EmptyInputGivesNoConversations) {
  EXPECT_THAT(Group(std::vector<MessageSummary>{}), IsEmpty());
}

// Minutes 7, 1, 1 and none give b, a, c, u; a stays ahead of c because it was listed first. The ID
// is taken as given and not worked out from the subject.
TEST(NewConversationTest, SortsACopyNewestFirstKeepingEqualDatesInOrder) {
  const std::vector<MessageSummary> in = {msg("u", "x", kNoDate), msg("a", "x", 1), msg("b", "x", 7),
                                          msg("c", "x", 1)};
  const Conversation c = NewConversation("some-id", in);
  EXPECT_EQ(c.ID, "some-id");
  EXPECT_THAT(idsOf(c.Messages), ElementsAre("b", "a", "c", "u"));
  EXPECT_THAT(idsOf(in), ElementsAre("u", "a", "b", "c"));
  // Comparing addresses shows that Latest refers to the first stored message and does not return a
  // copy.
  EXPECT_EQ(&c.Latest(), &c.Messages.front());
}

// One message is enough to set a mark: a single one without "\Seen" makes the conversation unread,
// and a single "\Flagged" makes it starred.
TEST(ConversationTest, ReadStarAndAttachmentMarksComeFromAnyMessage) {
  struct Case {
    std::string name;
    std::vector<std::vector<std::string>> flags;
    bool unread;
    bool starred;
  };
  const Case cases[] = {
      {"all read", {{"\\Seen"}, {"\\Seen"}}, false, false},
      {"one unread", {{"\\Seen"}, {}}, true, false},
      {"no flags anywhere", {{}, {}}, true, false},
      {"one starred", {{"\\Seen"}, {"\\Seen", "\\Flagged"}}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Conversation conv{"x", {}};
    // The messages differ in nothing but flags, so a failing case can only come from those.
    for (const auto& f : c.flags) conv.Messages.push_back(msg("m", "s", 1, f));
    EXPECT_EQ(conv.IsUnread(), c.unread);
    EXPECT_EQ(conv.IsStarred(), c.starred);
  }
  Conversation conv{"x", {msg("1", "s", 2), msg("2", "s", 1)}};
  EXPECT_FALSE(conv.HasAttachments());
  // The older message gets the attachment, so looking at the newest one alone would fail.
  conv.Messages[1].HasAttachments = true;
  EXPECT_TRUE(conv.HasAttachments());
}

// The newest snippet holds only a space, a no-break space and a newline, which counts as blank, so
// the next one is used with its outer spaces kept. Once all three are blank the result is empty.
TEST(ConversationTest, SnippetIsTheNewestNonBlankOneUntrimmed) {
  Conversation c{"x", {msg("1", "s", 3), msg("2", "s", 2), msg("3", "s", 1)}};
  c.Messages[0].Snippet = " \u00a0\n";
  c.Messages[1].Snippet = "  see below ";
  c.Messages[2].Snippet = "older";
  EXPECT_EQ(c.Snippet(), "  see below ");
  c.Messages[1].Snippet = "";
  c.Messages[2].Snippet = "\t";
  EXPECT_EQ(c.Snippet(), "");
}

// The last field marks a system label, which is why inbox never appears. Labels are matched by ID
// from the newest message down, so "Work" in blue wins over "Old work" in red, and the order is
// that of first appearance: work, home, x.
TEST(ConversationTest, LabelsSkipSystemLabelsAndKeepTheNewestFormOfEach) {
  Conversation c{"x", {msg("1", "s", 3), msg("2", "s", 2), msg("3", "s", 1)}};
  c.Messages[0].Labels = {{"inbox", "Inbox", "", true}, {"work", "Work", "blue", false}};
  c.Messages[1].Labels = {{"home", "Home", "", false}, {"work", "Old work", "red", false}};
  c.Messages[2].Labels = {
      {"inbox", "Inbox", "", true}, {"home", "Home (old)", "", false}, {"x", "X", "", false}};
  EXPECT_THAT(c.Labels(),
              ElementsAre(MessageLabel{"work", "Work", "blue", false},
                          MessageLabel{"home", "Home", "", false}, MessageLabel{"x", "X", "", false}));
  Conversation onlySystem{"y", {msg("1", "s", 1)}};
  onlySystem.Messages[0].Labels = {{"inbox", "Inbox", "", true}};
  EXPECT_THAT(onlySystem.Labels(), IsEmpty());
}

// A message with an empty mailbox counts as being in whichever mailbox is asked for, which is why
// "3" is in every answer. Names are compared exactly, so "inbox" finds only "3", and an empty name
// selects all messages.
TEST(ConversationTest, MailboxAndIDsIn) {
  Conversation c{"x", {msg("1", "s", 4), msg("2", "s", 3), msg("3", "s", 2), msg("4", "s", 1)}};
  c.Messages[0].Mailbox = "Sent";
  c.Messages[1].Mailbox = "INBOX";
  c.Messages[2].Mailbox = "";
  c.Messages[3].Mailbox = "INBOX";
  EXPECT_EQ(c.Mailbox(), "Sent");

  struct Case {
    std::string mailbox;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"INBOX", {"2", "3", "4"}},
      {"Sent", {"1", "3"}},
      {"", {"1", "2", "3", "4"}},
      {"inbox", {"3"}},
  };
  for (const Case& k : cases) EXPECT_EQ(c.IDsIn(k.mailbox), k.want) << k.mailbox;

  // No message is in INBOX here, and the answer is then every ID instead of an empty list.
  Conversation archived{"y", {msg("1", "s", 2), msg("2", "s", 1)}};
  archived.Messages[0].Mailbox = "Archive";
  archived.Messages[1].Mailbox = "Archive";
  EXPECT_THAT(archived.IDsIn("INBOX"), ElementsAre("1", "2"));
  // The newest message decides the mailbox; when its own is empty the answer is "INBOX", not the
  // "Archive" of the older one.
  archived.Messages[0].Mailbox = "";
  EXPECT_EQ(archived.Mailbox(), "INBOX");
}

// Senders are told apart by address, ignoring case, and named in the order they first wrote.
// Several people are cut to first names, while a lone sender keeps the full name; the viewer is
// shown as "me".
TEST(ConversationTest, Participants) {
  struct Case {
    std::string name;
    std::vector<std::string> fromOldestFirst;
    std::string want;
  };
  const Case cases[] = {
      {"first names in order of first writing",
       {"Ann Lee <ann@x.com>", "Me Myself <ME@X.com>", "Ann Lee <ANN@x.com>", "Bob Stone <bob@x.com>"},
       "Ann, me, Bob"},
      {"one sender keeps the full name", {"Ann Lee <ann@x.com>", "\"Ann Lee\" <ann@x.com>"}, "Ann Lee"},
      {"one sender without a name", {"ann@x.com"}, "ann@x.com"},
      {"only the viewer", {"me@x.com", "Someone <Me@X.COM>"}, "me"},
      {"address-only senders shorten to the local part",
       {"ann.lee@x.com", "Bob Stone <bob@x.com>"},
       "ann.lee, Bob"},
      {"empty and bracket-only senders are left out",
       {"", "Ann Lee <ann@x.com>", "Nobody <>", "  "},
       "Ann Lee"},
      {"no usable sender", {"", "<>", "Nobody <>"}, ""},
      {"addresses compare in Unicode lower case",
       {"\u00c4nn <\u00c4NN@x.com>", "Bob <bob@x.com>", "A <\u00e4nn@x.com>"},
       "\u00c4nn, Bob"},
      {"a bare name counts as an address", {"Ann Lee"}, "Ann Lee"},
      {"a bare name among others", {"Ann Lee", "bob@x.com"}, "Ann, bob"},
      {"the first name wins for a repeated address",
       {"Ann <ann@x.com>", "Annie Lee <ann@x.com>", "me@x.com"},
       "Ann, me"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Conversation conv{"x", {}};
    // The cases read oldest first but Messages holds the newest first, so the list is walked
    // backwards. The dates are all equal and play no part.
    for (auto it = c.fromOldestFirst.rbegin(); it != c.fromOldestFirst.rend(); ++it) {
      conv.Messages.push_back(msg("m", "s", 1));
      conv.Messages.back().From = *it;
    }
    // The viewer's address is given in yet another case, so it too must be compared without regard
    // to case.
    EXPECT_EQ(conv.Participants("Me@x.com"), c.want);
  }
}

TEST(ConversationTest, ParticipantsOfAManyPeopleThread) {
  // Past a handful of senders the repeats are found another way; the result must not change.
  std::vector<std::string> fromOldestFirst;
  std::string want;
  // Twenty different addresses, p0 to p19, make the list long enough for the other way of finding
  // repeats.
  for (int i = 0; i < 20; ++i) {
    fromOldestFirst.push_back("Person" + std::to_string(i) + " Lee <p" + std::to_string(i) + "@x.com>");
    want += (i ? ", Person" : "Person") + std::to_string(i);
  }
  // Of these four only the viewer is new. The others repeat p0, p18 and p17, two of them in
  // another case, and must add no name.
  fromOldestFirst.insert(fromOldestFirst.end(),
                         {"Again <P0@X.com>", "p18@x.com", "ME@x.com", "Late <P17@x.com>"});
  want += ", me";
  Conversation conv{"x", {}};
  for (auto it = fromOldestFirst.rbegin(); it != fromOldestFirst.rend(); ++it) {
    conv.Messages.push_back(msg("m", "s", 1));
    conv.Messages.back().From = *it;
  }
  EXPECT_EQ(conv.Participants("me@x.com"), want);
}

// The two messages are given different values, so each field of the view shows which one it came
// from: date, snippet, label and mailbox from the newer, subject, star and attachment from the
// older.
TEST(ConversationTest, ViewGathersEveryValue) {
  std::vector<MessageSummary> in = {msg("1", "Re: Plans", 5, {}),
                                    msg("2", "plans", 1, {"\\Seen", "\\Flagged"})};
  in[0].From = "Bob Stone <bob@x.com>";
  in[0].Snippet = "Sounds good";
  in[0].Labels = {{"inbox", "Inbox", "", true}, {"work", "Work", "", false}};
  in[0].Mailbox = "INBOX";
  in[1].From = "me@x.com";
  in[1].HasAttachments = true;
  in[1].Mailbox = "Sent";
  const Conversation c = NewConversation("subject:plans", in);

  ConversationView want;
  want.ID = "subject:plans";
  want.Messages = c.Messages;
  want.Subject = "plans";
  want.Date = in[0].Date;
  want.IsUnread = true;
  want.IsStarred = true;
  want.HasAttachments = true;
  want.Snippet = "Sounds good";
  want.Labels = {{"work", "Work", "", false}};
  want.Participants = "me, Bob";
  want.Mailbox = "INBOX";
  EXPECT_EQ(c.View("ME@x.com"), want);

  // A copy is moved so that c stays whole; a view taken from a temporary conversation must equal
  // the one taken from a kept one.
  Conversation moved = c;
  EXPECT_EQ(std::move(moved).View("ME@x.com"), want);
}

TEST(ConversationJSONTest, ViewKeysInOrderWithDateOnlyWhenKnown) {
  ConversationView v;
  v.ID = "id:m1";
  v.Messages = {msg("m1", "", kNoDate, {})};
  v.Subject = "(no subject)";
  v.IsUnread = true;
  v.Mailbox = "INBOX";
  // Comparing the whole text fixes the key order as well. Unset dates and the message's empty
  // subject are left out, while false marks, empty lists and the view's own empty strings are
  // still written.
  EXPECT_EQ(models::Encode(v),
            R"js({"id":"id:m1","messages":[{"id":"m1","uid":0,"flags":[]}],"subject":"(no subject)",)js"
            R"("is_unread":true,"is_starred":false,"has_attachments":false,"snippet":"","labels":[],)"
            R"("participants":"","mailbox":"INBOX"})");

  // 1,700,000,000 seconds after the Unix epoch is 2023-11-14 22:13:20 UTC. With a date and a label
  // set, the view must also survive being written and read back.
  v.Date = absl::FromUnixSeconds(1'700'000'000);
  v.Labels = {{"work", "Work", "", false}};
  const nlohmann::ordered_json j = models::ToJSON(v);
  EXPECT_EQ(j["date"], "2023-11-14T22:13:20Z");
  EXPECT_EQ(j["labels"][0]["id"], "work");
  const auto back = models::FromJSON<ConversationView>(j);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, v);
}

// Only the ID and the messages are stored; values worked out from them, such as the unread mark,
// belong to the view.
TEST(ConversationJSONTest, ConversationHasIDAndMessages) {
  const Conversation c{"subject:x", {msg("1", "X", kNoDate, {"\\Seen"})}};
  EXPECT_EQ(models::Encode(c),
            R"({"id":"subject:x","messages":[{"id":"1","uid":0,"subject":"X","flags":["\\Seen"]}]})");
}

}  // namespace
}  // namespace zem::conversations
