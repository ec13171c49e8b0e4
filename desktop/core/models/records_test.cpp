/*
 * Pins the JSON text of the model records and the way they are read back. Table() lists a filled
 * and an empty value of each record with the exact text expected, and one test runs them all
 * through encoding and both ways of decoding. The other tests cover what a round trip cannot show:
 * the two time forms, answers with nulls and unknown keys, the error text for wrong types, and the
 * choice of a person's shown name. A change to a key, its order or its optional flag must be
 * matched here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/models/calendar.h"
#include "core/models/discussions.h"
#include "core/models/json.h"
#include "core/models/mail.h"
#include "core/models/people.h"
#include "core/models/sending.h"

namespace zem::models {
namespace {

// Builds an instant from civil fields read as UTC, so the expected texts do not depend on the
// machine's time zone. absl normalizes fields out of range instead of rejecting them, so a
// mistyped day would give another date and no error.
absl::Time Utc(int y, int mo, int d, int h, int mi, int s) {
  return absl::FromCivil(absl::CivilSecond(y, mo, d, h, mi, s), absl::UTCTimeZone());
}

// One record's wire form: a filled value and an empty one, each with its exact text.
struct Golden {
  // Used as the trace label, so a mismatch names the record it belongs to.
  std::string name;
  // Wrapping the typed calls in std::function hides the record type, which lets rows for different
  // records share one vector.
  std::function<std::string()> encodeFilled;
  std::function<std::string()> encodeEmpty;
  std::string filled;
  std::string empty;
  // Returns nothing because ASSERT_TRUE may only be used in a function returning void. A failed
  // assertion leaves just this check, and the loop over the table goes on to the next record.
  std::function<void(const std::string&)> decodesToFilled;
};

// Builds one table row from a typed value. The lambdas capture the value by copy because they run
// after this function has returned. The empty case needs no argument: it encodes T{}, so it also
// pins the default member values.
template <class T>
Golden G(std::string name, T value, std::string filled, std::string empty) {
  return {name,
          [value] { return Encode(value); },
          [] { return Encode(T{}); },
          std::move(filled),
          std::move(empty),
          [value](const std::string& text) {
            // First path: straight from text to record, as Decode does in one call.
            auto viaText = Decode<T>(text);
            ASSERT_TRUE(viaText.ok()) << viaText.error().text();
            EXPECT_TRUE(*viaText == value);
            // Second path: the text is parsed to a tree first and the record is read from that.
            // nlohmann::json sorts its object keys, so this also shows that reading does not
            // depend on the order in which the keys were written.
            auto viaTree = FromJSON<T>(nlohmann::json::parse(text));
            ASSERT_TRUE(viaTree.ok()) << viaTree.error().text();
            EXPECT_TRUE(*viaTree == value);
          }};
}

// The false system flag is still expected in the JSON, because that key is not optional.
const MessageLabel kWork{"l1", "Work", "blue", false};
// Has no color, so it covers a nested record that leaves out a key: it encodes as
// {"id":"l2","name":"Inbox","system":true}.
const MessageLabel kPlainLabel{"l2", "Inbox", "", true};

// Fills every member with something other than its empty value, so all thirteen keys must appear.
// Values go by position and must follow the order of the members in MessageSummary.
MessageSummary Summary() {
  return {"m1",   42,         "Hi",    "Ana <ana@x.org>", "bo@x.org", Utc(2025, 3, 7, 9, 30, 0),
          1234,   {"\\Seen"}, {kWork}, "Hello there",     true,       "INBOX",
          "<a@x>"};
}

// Shared by the discussion rows, where it stands as owner, member and comment author; its text is
// anaJson in Table().
DiscussionPerson Ana() {
  return {"p1", "ana@x.org", "Ana"};
}

// One row for each record under test. A new record gets a row here, with every value chosen so
// that a swapped or missing key shows up in the text.
std::vector<Golden> Table() {
  // The JSON of Summary(), kept apart because the page and thread rows splice it into their own
  // texts. Inside a raw string \\Seen is the JSON escape for a single backslash, the same value
  // that "\\Seen" gives in the ordinary literal above.
  const std::string summaryJson =
      R"({"id":"m1","uid":42,"subject":"Hi","from":"Ana <ana@x.org>","to":"bo@x.org",)"
      R"("date":"2025-03-07T09:30:00Z","size":1234,"flags":["\\Seen"],)"
      R"("labels":[{"id":"l1","name":"Work","color":"blue","system":false}],"snippet":"Hello there",)"
      R"("has_attachments":true,"mailbox":"INBOX","message_id":"<a@x>"})";
  const std::string anaJson = R"({"id":"p1","email":"ana@x.org","display_name":"Ana"})";

  // Mixes nested cases: a label without a color, an attachment whose index 0 must still be
  // written, and an Unsubscribe whose false mailto must be written although the record itself is
  // optional.
  Message message{"m1",
                  7,
                  "<a@x>",
                  "Hi",
                  "ana@x.org",
                  "bo@x.org",
                  "cy@x.org",
                  Utc(2025, 3, 7, 9, 30, 0),
                  {"\\Seen", "\\Flagged"},
                  {kPlainLabel},
                  {{0, "a.pdf", "application/pdf", 10}},
                  "text",
                  "<p>html</p>",
                  Unsubscribe{true, false, "https://u.example/x", "u.example"}};

  // The two times are texts here, not absl::Time, so the fraction .123 must come back exactly as
  // given.
  DiscussionComment comment{"c1", "Hey @bo", {"p2"}, "2025-03-07T09:30:00.123Z", "2025-03-07T10:00:00Z",
                            Ana()};

  // In each row the last argument is the text of a default record, which shows which keys are
  // optional. A time that is not optional defaults to the Unix epoch, so an empty Reminder has
  // "remind_at":"1970-01-01T00:00:00Z", while an empty ComposeRequest has no send_at at all. The
  // same goes for nested records: an empty DiscussionSummary writes its owner as
  // {"id":"","email":""} but drops latest_comment. The DiscussionMessage date is a mail-style text
  // with an offset and must pass through unparsed.
  return {
      G("Mailbox", Mailbox{"b1", "INBOX", 10, 2}, R"({"id":"b1","name":"INBOX","total":10,"unseen":2})",
        R"({"id":"","name":"","total":0,"unseen":0})"),
      G("MailLabel", MailLabel{"l1", "Work", "blue", false, 3, "from:boss", 5, 1},
        R"({"id":"l1","name":"Work","color":"blue","system":false,"sort_order":3,"query":"from:boss",)"
        R"("total":5,"unread":1})",
        R"({"id":"","name":"","system":false,"total":0,"unread":0})"),
      G("MessageLabel", kWork, R"({"id":"l1","name":"Work","color":"blue","system":false})",
        R"({"id":"","name":"","system":false})"),
      G("MessageSummary", Summary(), summaryJson, R"({"id":"","uid":0,"flags":[]})"),
      G("Attachment", Attachment{2, "a.pdf", "application/pdf", 99},
        R"({"index":2,"filename":"a.pdf","content_type":"application/pdf","size":99})",
        R"({"index":0,"filename":"","content_type":"","size":0})"),
      G("Unsubscribe", Unsubscribe{true, true, "https://u.example", "u.example"},
        R"({"one_click":true,"mailto":true,"url":"https://u.example","host":"u.example"})",
        R"({"one_click":false,"mailto":false})"),
      G("Message", message,
        R"({"id":"m1","uid":7,"message_id":"<a@x>","subject":"Hi","from":"ana@x.org","to":"bo@x.org",)"
        R"("cc":"cy@x.org","date":"2025-03-07T09:30:00Z","flags":["\\Seen","\\Flagged"],)"
        R"("labels":[{"id":"l2","name":"Inbox","system":true}],)"
        R"("attachments":[{"index":0,"filename":"a.pdf","content_type":"application/pdf","size":10}],)"
        R"("body_text":"text","body_html":"<p>html</p>",)"
        R"("unsubscribe":{"one_click":true,"mailto":false,"url":"https://u.example/x","host":"u.example"}})",
        R"({"id":"","uid":0,"flags":[]})"),
      G("MessagePage", MessagePage{{Summary()}, {Summary()}, 100, 4, 50, 50},
        R"({"messages":[)" + summaryJson + R"(],"related":[)" + summaryJson +
            R"(],"count":100,"unseen":4,"limit":50,"offset":50})",
        R"({"messages":[]})"),
      G("SearchPage", SearchPage{{Summary()}, 1, 50, 0},
        R"({"messages":[)" + summaryJson + R"(],"count":1,"limit":50})", R"({"messages":[]})"),
      G("ThreadDiscussion", ThreadDiscussion{"d1", "Plan", true, true, 3},
        R"({"id":"d1","subject":"Plan","is_owner":true,"unread":true,"comment_count":3})",
        R"({"id":"","subject":"","is_owner":false,"unread":false,"comment_count":0})"),
      G("Thread", Thread{{Summary()}, {{"d1", "Plan", false, false, 0}}, true},
        R"({"messages":[)" + summaryJson +
            R"(],"discussions":[{"id":"d1","subject":"Plan","is_owner":false,"unread":false,"comment_count":0}],)"
            R"("can_discuss":true})",
        R"({"messages":[],"discussions":[],"can_discuss":false})"),
      G("MovedMessage", MovedMessage{"m2", 9, "Archive"}, R"({"id":"m2","uid":9,"mailbox":"Archive"})",
        R"({"id":"","uid":0,"mailbox":""})"),
      G("Reminder",
        Reminder{"r1",
                 Utc(2025, 3, 8, 8, 0, 0),
                 "<a@x>",
                 42,
                 "Hi",
                 "ana@x.org",
                 Utc(2025, 3, 7, 9, 30, 0),
                 {"\\Seen"},
                 "snip",
                 "INBOX"},
        R"({"id":"r1","remind_at":"2025-03-08T08:00:00Z","message_id":"<a@x>","uid":42,"subject":"Hi",)"
        R"("from":"ana@x.org","date":"2025-03-07T09:30:00Z","flags":["\\Seen"],"snippet":"snip","mailbox":"INBOX"})",
        R"({"id":"","remind_at":"1970-01-01T00:00:00Z","message_id":"","uid":0,"mailbox":""})"),
      G("ScheduledSend", ScheduledSend{"s1", Utc(2025, 3, 8, 8, 0, 0), "bo@x.org", "Hi", "failed", "bounced"},
        R"({"id":"s1","send_at":"2025-03-08T08:00:00Z","to":"bo@x.org","subject":"Hi","status":"failed",)"
        R"("error":"bounced"})",
        R"({"id":"","send_at":"1970-01-01T00:00:00Z","to":"","subject":"","status":""})"),
      G("OutgoingAttachment", OutgoingAttachment{"a.txt", "text/plain", "aGk="},
        R"({"filename":"a.txt","content_type":"text/plain","content":"aGk="})",
        R"({"filename":"","content_type":"","content":""})"),
      G("ComposeRequest",
        ComposeRequest{"bo@x.org",
                       "cy@x.org",
                       "di@x.org",
                       "Hi",
                       "Body",
                       "<a@x>",
                       {{"a.txt", "text/plain", "aGk="}},
                       Utc(2025, 3, 8, 8, 0, 0)},
        R"({"to":"bo@x.org","cc":"cy@x.org","bcc":"di@x.org","subject":"Hi","body":"Body",)"
        R"("in_reply_to":"<a@x>","attachments":[{"filename":"a.txt","content_type":"text/plain","content":"aGk="}],)"
        R"("send_at":"2025-03-08T08:00:00Z"})",
        R"({"to":"","cc":"","bcc":"","subject":"","body":"","in_reply_to":"","attachments":[]})"),
      G("SendResult", SendResult{true, "s1"}, R"({"scheduled":true,"id":"s1"})",
        R"({"scheduled":false,"id":""})"),
      G("User", User{"u1", "ana", "ana@x.org", "Ana Li", true},
        R"({"id":"u1","username":"ana","email":"ana@x.org","display_name":"Ana Li","mfa_enabled":true})",
        R"({"id":"","username":"","email":""})"),
      G("Contact", Contact{"Ana", "ana@x.org"}, R"({"name":"Ana","email":"ana@x.org"})",
        R"({"name":"","email":""})"),
      G("PersonLink", PersonLink{"github", "https://gh.example/ana"},
        R"({"kind":"github","url":"https://gh.example/ana"})", R"({"kind":"","url":""})"),
      G("PersonRecentMessage", PersonRecentMessage{"m1", "Hi", Utc(2025, 3, 7, 9, 30, 0), "Sent"},
        R"({"id":"m1","subject":"Hi","date":"2025-03-07T09:30:00Z","mailbox":"Sent"})",
        R"({"id":"","subject":"","mailbox":""})"),
      G("CompanyInfo",
        CompanyInfo{"x.org", "X", "Makes things", "https://x.org", "https://x.org/l.png", "hosted"},
        R"({"domain":"x.org","name":"X","description":"Makes things","url":"https://x.org",)"
        R"("logo":"https://x.org/l.png","mail_provider":"hosted"})",
        R"({"domain":""})"),
      G("Person",
        Person{"ana@x.org",
               "Ana Li",
               "Engineer",
               "R&D",
               "X",
               "Oslo",
               "Bio",
               "data:image/png;base64,AA==",
               {"+47 1"},
               {{"x", "https://x.example/ana"}},
               true,
               false,
               CompanyInfo{"x.org", "", "", "", "", ""},
               {{"m1", "Hi", std::nullopt, "INBOX"}}},
        R"({"email":"ana@x.org","name":"Ana Li","title":"Engineer","department":"R&D","company":"X",)"
        R"("location":"Oslo","bio":"Bio","avatar":"data:image/png;base64,AA==","phones":["+47 1"],)"
        R"("links":[{"kind":"x","url":"https://x.example/ana"}],"colleague":true,"role_address":false,)"
        R"("company_info":{"domain":"x.org"},"recent":[{"id":"m1","subject":"Hi","mailbox":"INBOX"}]})",
        R"({"email":"","name":"","title":"","department":"","company":"","location":"","bio":"","avatar":"",)"
        R"("phones":[],"links":[],"colleague":false,"role_address":false,"recent":[]})"),
      G("Invitee", Invitee{"i1", "bo@x.org", "Bo", "accepted"},
        R"({"id":"i1","email":"bo@x.org","name":"Bo","rsvp":"accepted"})", R"({"email":""})"),
      G("CalendarEvent",
        CalendarEvent{"e1",
                      "Standup",
                      "Notes",
                      "Room 1",
                      Utc(2025, 3, 7, 9, 0, 0),
                      Utc(2025, 3, 7, 9, 15, 0),
                      false,
                      "green",
                      "confirmed",
                      {{"", "bo@x.org", "", ""}}},
        R"({"id":"e1","title":"Standup","description":"Notes","location":"Room 1",)"
        R"("start_at":"2025-03-07T09:00:00Z","end_at":"2025-03-07T09:15:00Z","all_day":false,"color":"green",)"
        R"("status":"confirmed","invitees":[{"email":"bo@x.org"}]})",
        R"({"id":"","title":"","start_at":"1970-01-01T00:00:00Z","end_at":"1970-01-01T00:00:00Z","all_day":false})"),
      G("NewInvitee", NewInvitee{"bo@x.org", "Bo"}, R"({"email":"bo@x.org","name":"Bo"})",
        R"({"email":"","name":""})"),
      G("NewEvent",
        NewEvent{"Offsite",
                 Utc(2025, 3, 7, 0, 0, 0),
                 Utc(2025, 3, 8, 0, 0, 0),
                 true,
                 "",
                 "",
                 "red",
                 {{"bo@x.org", ""}},
                 true},
        R"({"title":"Offsite","start_at":"2025-03-07T00:00:00Z","end_at":"2025-03-08T00:00:00Z","all_day":true,)"
        R"("location":"","description":"","color":"red","invitees":[{"email":"bo@x.org","name":""}],)"
        R"("send_invites":true})",
        R"({"title":"","start_at":"1970-01-01T00:00:00Z","end_at":"1970-01-01T00:00:00Z","all_day":false,)"
        R"("location":"","description":"","color":"","send_invites":false})"),
      G("DiscussionPerson", Ana(), anaJson, R"({"id":"","email":""})"),
      G("DirectoryEntry", DirectoryEntry{"p1", "ana@x.org", "Ana", "Engineer"},
        R"({"id":"p1","email":"ana@x.org","display_name":"Ana","job_title":"Engineer"})",
        R"({"id":"","email":""})"),
      G("DiscussionComment", comment,
        R"({"id":"c1","body":"Hey @bo","mentions":["p2"],"created_at":"2025-03-07T09:30:00.123Z",)"
        R"("edited_at":"2025-03-07T10:00:00Z","author":)" +
            anaJson + "}",
        R"({"id":"","body":"","mentions":[],"created_at":""})"),
      G("DiscussionMessage",
        DiscussionMessage{"dm1", "<a@x>", "Hi", "ana@x.org", "bo@x.org", "Fri, 7 Mar 2025 09:30:00 +0100",
                          "snip", true, "INBOX"},
        R"({"id":"dm1","message_id":"<a@x>","subject":"Hi","from":"ana@x.org","to":"bo@x.org",)"
        R"("date":"Fri, 7 Mar 2025 09:30:00 +0100","snippet":"snip","has_attachments":true,"mailbox":"INBOX"})",
        R"({"id":""})"),
      G("Discussion", Discussion{"d1", "Plan", true, Ana(), {Ana()}, {comment}, {DiscussionMessage{"dm1"}}},
        R"({"id":"d1","subject":"Plan","is_owner":true,"owner":)" + anaJson + R"(,"members":[)" + anaJson +
            R"(],"comments":[{"id":"c1","body":"Hey @bo","mentions":["p2"],"created_at":"2025-03-07T09:30:00.123Z",)"
            R"("edited_at":"2025-03-07T10:00:00Z","author":)" +
            anaJson + R"(}],"messages":[{"id":"dm1"}]})",
        R"({"id":"","subject":"","is_owner":false,"members":[],"comments":[],"messages":[]})"),
      G("DiscussionSummary",
        DiscussionSummary{
            "d1", "Plan", false, Ana(), true, true, 2, "2025-03-07T09:30:00Z",
            LatestComment{"Hi", "2025-03-07T09:30:00Z", DiscussionPerson{"p2", "bo@x.org", ""}}},
        R"({"id":"d1","subject":"Plan","is_owner":false,"owner":)" + anaJson +
            R"(,"in_inbox":true,"unread":true,"comment_count":2,"last_comment_at":"2025-03-07T09:30:00Z",)"
            R"("latest_comment":{"body":"Hi","created_at":"2025-03-07T09:30:00Z",)"
            R"("author":{"id":"p2","email":"bo@x.org"}}})",
        R"({"id":"","subject":"","is_owner":false,"owner":{"id":"","email":""},"in_inbox":false,"unread":false,)"
        R"("comment_count":0,"last_comment_at":""})"),
  };
}

// Compares whole texts, so key order, spacing and left-out keys all count, not just the values.
TEST(ModelsRecords, GoldenWireForms) {
  // The vector returned by Table() lives until the loop ends, so the references into it stay
  // valid.
  for (const Golden& g : Table()) {
    SCOPED_TRACE(g.name);
    EXPECT_EQ(g.encodeFilled(), g.filled);
    EXPECT_EQ(g.encodeEmpty(), g.empty);
    // Reads the expected text and not the encoder's output, so decoding is still checked on its
    // own when the encoding above is wrong.
    g.decodesToFilled(g.filled);
  }
}

// ToServerJSON must convert to UTC and cut the fraction, while Encode keeps it. The input has both
// an offset and a fraction, so either step going missing changes the text.
TEST(ModelsRecords, TimesSentAreUtcWholeSeconds) {
  absl::Time local;
  std::string err;
  // 09:30:15.700 at +01:00 is 08:30:15.7 in UTC. The fraction is above one half on purpose of the
  // check: cutting gives second 15, where rounding would give 16.
  ASSERT_TRUE(absl::ParseTime(absl::RFC3339_full, "2025-03-07T09:30:15.700+01:00", &local, &err)) << err;
  NewEvent event;
  event.StartAt = local;
  event.EndAt = local + absl::Hours(1);
  // The two keys are matched as one piece, so this also holds end_at to its place right after
  // start_at.
  EXPECT_THAT(ToServerJSON(event).dump(),
              ::testing::HasSubstr(R"("start_at":"2025-03-07T08:30:15Z","end_at":"2025-03-07T09:30:15Z")"));
  // Here the time is an optional one, so this covers the server form being carried through the
  // optional to the time inside it.
  ComposeRequest compose;
  compose.SendAt = local;
  EXPECT_THAT(ToServerJSON(compose).dump(), ::testing::HasSubstr(R"("send_at":"2025-03-07T08:30:15Z")"));
  // The interface is given the same time whole.
  EXPECT_THAT(Encode(compose), ::testing::HasSubstr(R"("send_at":"2025-03-07T08:30:15.7Z")"));
}

// A server answer as it may come: unknown keys, nulls where lists or records would be, other offsets.
TEST(ModelsRecords, ReadsServerAnswersTolerantly) {
  // The first message has a date with an offset and a fraction, null lists and keys no record
  // declares; the second has a null date and a label with a null color. Keys such as subject are
  // missing from both.
  const std::string page =
      R"({"messages":[{"id":"m1","uid":1,"date":"2025-03-07T10:30:00.250+01:00","flags":null,"labels":null,)"
      R"("thread_id":"t9","headers":{"x":["y"]}},{"id":"m2","uid":2,"date":null,"flags":["\\Seen"],)"
      R"("labels":[{"id":"l1","name":"Work","color":null,"system":false,"extra":1}]}],)"
      R"("related":null,"count":2,"next_cursor":"abc"})";
  auto p = Decode<MessagePage>(page);
  // Stops the test here on failure, since the lines below reach into the decoded value.
  ASSERT_TRUE(p.ok()) << p.error().text();
  ASSERT_EQ(p->Messages.size(), 2u);
  // 10:30:00.250 at +01:00 is the instant 09:30:00.250 UTC; the quarter second must survive
  // reading.
  EXPECT_EQ(p->Messages[0].Date, Utc(2025, 3, 7, 9, 30, 0) + absl::Milliseconds(250));
  // A null list reads as an empty one. With size at zero and so left out, flags follows date
  // directly when the page is written back below.
  EXPECT_TRUE(p->Messages[0].Flags.empty());
  // Null for an optional time reads as no time, not as the epoch.
  EXPECT_EQ(p->Messages[1].Date, std::nullopt);
  // The null color becomes an empty text and the undeclared key "extra" is ignored, at this depth
  // as at the top.
  EXPECT_EQ(p->Messages[1].Labels, (std::vector<MessageLabel>{{"l1", "Work", "", false}}));
  EXPECT_TRUE(p->Related.empty());
  EXPECT_EQ(p->Count, 2);
  // Written back, the service's own form has [] where the server sent null, and keeps the fraction.
  EXPECT_THAT(Encode(*p), ::testing::HasSubstr(R"("date":"2025-03-07T09:30:00.25Z","flags":[])"));

  // Both nested records are null, but only one of them is optional in the struct, so the two
  // outcomes differ.
  auto s = Decode<DiscussionSummary>(R"({"id":"d1","owner":null,"latest_comment":null,"comment_count":3})");
  ASSERT_TRUE(s.ok()) << s.error().text();
  EXPECT_EQ(s->LatestComment, std::nullopt);
  // The owner is a plain member with no way to be absent, so null leaves it as a default record.
  EXPECT_EQ(s->Owner, DiscussionPerson{});
  EXPECT_EQ(s->CommentCount, 3);

  // Texts the program never parses stay exactly as sent.
  auto c = Decode<DiscussionComment>(R"({"created_at":"2025-03-07T09:30:00.123456+01:00","mentions":null})");
  ASSERT_TRUE(c.ok()) << c.error().text();
  // Had this been read as a time, writing it back would have turned the offset into UTC; as a text
  // it keeps all six digits and the +01:00.
  EXPECT_EQ(c->CreatedAt, "2025-03-07T09:30:00.123456+01:00");
}

// A wrong type fails the whole decode, unlike null or a missing key, and the error starts with the
// path to the value that failed.
TEST(ModelsRecords, WrongTypesInServerAnswersAreUnreadable) {
  // Holds the expected start of the error text, path first, as in "uid: expected an integer".
  struct Case {
    std::function<zem::Status()> decode;
    std::string error;
  };
  // Decode returns a different result type for each record. Reducing it to a Status lets all cases
  // share one function type. The cases capture this lambda by reference, so they must not outlive
  // the test body.
  auto status = [](const auto& r) { return r.ok() ? zem::OkStatus() : zem::Status(r.error()); };
  // Paths join nested keys with dots and count list elements from zero: in the third case
  // {"id":"a"} is accepted although it lacks most keys, and the bad date in the second element is
  // reported as messages[1].date. The fifth case fails two records deep, giving
  // latest_comment.author.
  const Case cases[] = {
      {[&] { return status(Decode<MessageSummary>(R"({"id":"m1","uid":"x"})")); },
       "uid: expected an integer"},
      {[&] { return status(Decode<MessagePage>(R"({"messages":5})")); }, "messages: expected an array"},
      {[&] { return status(Decode<MessagePage>(R"({"messages":[{"id":"a"},{"date":"soon"}]})")); },
       R"(messages[1].date: "soon" is not an RFC 3339 time)"},
      {[&] { return status(Decode<CalendarEvent>(R"({"all_day":"yes"})")); }, "all_day: expected a boolean"},
      {[&] { return status(Decode<DiscussionSummary>(R"({"latest_comment":{"author":[]}})")); },
       "latest_comment.author: expected an object"},
      {[&] { return status(Decode<Person>(R"({"phones":"+47"})")); }, "phones: expected an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    zem::Status st = c.decode();
    // The error is read next, so a decode that wrongly succeeds must end the test here.
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().kind, ErrorKind::Unreadable);
    // Only the start is compared, which leaves the text free to go on after the path and reason.
    EXPECT_THAT(st.error().text(), ::testing::StartsWith(c.error));
  }
}

// Name() gives the display name with blanks removed at both ends, or the address when nothing is
// left after that.
TEST(ModelsRecords, PersonNameIsTrimmedDisplayNameElseAddress) {
  struct Case {
    std::string display;
    std::string email;
    std::string want;
  };
  const Case cases[] = {
      {"Ana Li", "ana@x.org", "Ana Li"},
      {" \t Ana Li\u00a0\n", "ana@x.org", "Ana Li"},
      {"", "ana@x.org", "ana@x.org"},
      {" \u2003\t", "ana@x.org", "ana@x.org"},
      {"Bo", "", "Bo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    // Both record types are held to the same rule. The address comes before the display name in
    // their member order, the reverse of the order in Case.
    EXPECT_EQ((DiscussionPerson{"p", c.email, c.display}.Name()), c.want);
    EXPECT_EQ((DirectoryEntry{"p", c.email, c.display, "Engineer"}.Name()), c.want);
  }
}

}  // namespace
}  // namespace zem::models
