/*
 * Checks the mail and calendar calls against a test server, in both directions. Tables of calls
 * pin the method, path, query and body that each one sends; other tests register a reply for a
 * route, make the call and look at the decoded result or error. The fixture supplies the client
 * and the server that records its requests, and each test makes its own, so replies do not carry
 * over between tests.
 */
#include <gtest/gtest.h>

#include <absl/time/civil_time.h>

#include <functional>

#include "core/api/calendar.h"
#include "core/api/endpoint.h"
#include "core/api/mail.h"
#include "core/api/sending.h"
#include "core/client/client_test_support.h"

namespace zem::api {
namespace {

using zem::testing::ClientFixture;
using zem::testing::drop;
using zem::testing::ExpectWires;
using zem::testing::Reply;
using zem::testing::Wire;

// Works byte by byte: each byte outside the kept set becomes a % and two upper-case hex digits. A
// slash, 0x2F, must become %2F or it would start a new path segment, and é is the two UTF-8 bytes
// C3 A9, so it gives %C3%A9.
TEST(PathEscape, KeepsOnlyTheSegmentSafeCharacters) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"INBOX", "INBOX"},
      {"Archive/2024", "Archive%2F2024"},
      {"a b", "a%20b"},
      {"ann@x.test", "ann@x.test"},
      {"AZaz09-_.~$&+:=@", "AZaz09-_.~$&+:=@"},
      {"a;b,c?d#e%f", "a%3Bb%2Cc%3Fd%23e%25f"},
      {"é", "%C3%A9"},
      {std::string("nul\0", 4), "nul%00"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pathEscape(c.in), c.want) << c.in;
}

// Builds an instant from a local time and its offset from UTC in hours. For example, 09:30:15 with
// offset 1 is 08:30:15 in UTC. The milliseconds are there to show what sending does with fractions
// of a second.
absl::Time civil(int y, int mo, int d, int h, int mi, int s, int offset_hours, int millis = 0) {
  return absl::FromCivil(absl::CivilSecond(y, mo, d, h, mi, s), absl::FixedTimeZone(offset_hours * 3600)) +
         absl::Milliseconds(millis);
}

TEST(MailEndpoints, SendTheirMethodPathQueryAndBody) {
  const Context ctx;
  models::ComposeRequest mail;
  mail.To = "Bob <bob@x.test>";
  mail.Subject = "Hi";
  mail.Body = "Hello";
  // A copy of the plain mail with the optional parts filled in, so the two compose cases show
  // which keys are left out when unset: send_at is absent from the first body, while attachments
  // is written there as an empty list.
  models::ComposeRequest later = mail;
  later.InReplyTo = "<m1@x.test>";
  later.Attachments = {{"a.txt", "text/plain", "aGk="}};
  // The wire text expected below is 2025-03-07T08:30:15Z: moved to UTC, with the 700 milliseconds
  // cut off and not rounded up.
  later.SendAt = civil(2025, 3, 7, 9, 30, 15, 1, 700);
  // The subject travels in the body of a POST, so its length does not lengthen the URL.
  const std::string longSubject(10000, 's');

  // Each row gives a name, the call, then the method, path, query and body it must produce. Paths
  // are written in their escaped form, so an id such as "m/1" has to stay one segment. The query
  // escapes a space as + where a path uses %20. An empty add or remove list is still written as
  // [], not left out.
  const Wire cases[] = {
      {"Mailboxes", [&](auto& c) { return drop(Mailboxes(c, ctx)); }, "GET", "/api/mailboxes", "", ""},
      {"Messages of a mailbox with a slash",
       [&](auto& c) { return drop(Messages(c, ctx, "Archive/2024", 0, 25, "")); }, "GET",
       "/api/mailboxes/Archive%2F2024/messages", "limit=25&offset=0", ""},
      {"Messages with a peer", [&](auto& c) { return drop(Messages(c, ctx, "INBOX", 50, 25, "Sent")); },
       "GET", "/api/mailboxes/INBOX/messages", "limit=25&offset=50&peer=Sent", ""},
      {"Labels", [&](auto& c) { return drop(Labels(c, ctx)); }, "GET", "/api/labels", "", ""},
      {"LabelMessages", [&](auto& c) { return drop(LabelMessages(c, ctx, "Label 1", 10, 5)); }, "GET",
       "/api/labels/Label%201/messages", "limit=5&offset=10", ""},
      {"Message", [&](auto& c) { return drop(Message(c, ctx, "INBOX", "m/1")); }, "GET",
       "/api/mailboxes/INBOX/messages/m%2F1", "raw=false", ""},
      {"Thread with an empty subject", [&](auto& c) { return drop(Thread(c, ctx, "INBOX", "")); }, "POST",
       "/api/mailboxes/INBOX/thread", "", R"({"subject":""})"},
      {"Thread", [&](auto& c) { return drop(Thread(c, ctx, "Sent", "Re: hi")); }, "POST",
       "/api/mailboxes/Sent/thread", "", R"({"subject":"Re: hi"})"},
      {"Thread of a 10,000-character subject",
       [&](auto& c) { return drop(Thread(c, ctx, "INBOX", longSubject)); }, "POST",
       "/api/mailboxes/INBOX/thread", "", R"({"subject":")" + longSubject + R"("})"},
      {"Attachment", [&](auto& c) { return drop(Attachment(c, ctx, "INBOX", "m1", 2)); }, "GET",
       "/api/mailboxes/INBOX/messages/m1/attachments/2", "", ""},
      {"Search", [&](auto& c) { return drop(Search(c, ctx, "from:ann is:unread", 25, 25)); }, "GET",
       "/api/search", "limit=25&offset=25&q=from%3Aann+is%3Aunread", ""},
      {"Move",
       [&](auto& c) {
         return drop(Move(c, ctx, {"a", "b"}, "Archive"));
       },
       "POST", "/api/messages/move", "", R"({"message_ids":["a","b"],"destination":"Archive"})"},
      {"SetFlags with nothing to remove", [&](auto& c) { return SetFlags(c, ctx, {"a"}, {"\\Seen"}, {}); },
       "POST", "/api/messages/flags", "", R"({"message_ids":["a"],"add":["\\Seen"],"remove":[]})"},
      {"ApplyLabels with nothing to add", [&](auto& c) { return ApplyLabels(c, ctx, {"a"}, {}, {"l1"}); },
       "POST", "/api/messages/labels", "", R"({"message_ids":["a"],"add":[],"remove":["l1"]})"},
      {"Remind in UTC whole seconds",
       [&](auto& c) { return Remind(c, ctx, {"a"}, civil(2025, 3, 7, 9, 30, 15, 1, 700)); }, "POST",
       "/api/messages/remind", "", R"({"message_ids":["a"],"remind_at":"2025-03-07T08:30:15Z"})"},
      {"Reminders", [&](auto& c) { return drop(Reminders(c, ctx)); }, "GET", "/api/reminders", "", ""},
      {"CancelReminder", [&](auto& c) { return CancelReminder(c, ctx, "r;1"); }, "DELETE",
       "/api/reminders/r%3B1", "", ""},
      {"Compose now", [&](auto& c) { return drop(Compose(c, ctx, mail)); }, "POST", "/api/compose", "",
       R"({"to":"Bob <bob@x.test>","cc":"","bcc":"","subject":"Hi","body":"Hello","in_reply_to":"","attachments":[]})"},
      {"Compose later", [&](auto& c) { return drop(Compose(c, ctx, later)); }, "POST", "/api/compose", "",
       R"({"to":"Bob <bob@x.test>","cc":"","bcc":"","subject":"Hi","body":"Hello","in_reply_to":"<m1@x.test>",)"
       R"("attachments":[{"filename":"a.txt","content_type":"text/plain","content":"aGk="}],)"
       R"("send_at":"2025-03-07T08:30:15Z"})"},
      {"ScheduledSends", [&](auto& c) { return drop(ScheduledSends(c, ctx)); }, "GET", "/api/scheduled-sends",
       "", ""},
      {"CancelScheduledSend", [&](auto& c) { return CancelScheduledSend(c, ctx, "s 1"); }, "DELETE",
       "/api/scheduled-sends/s%201", "", ""},
  };
  ClientFixture f;
  // One empty JSON object answers whatever is asked, because this test is about the requests and
  // not the decoded results.
  f.server.otherwise(Reply::Json(200, "{}"));
  // A fatal failure inside the helper ends just the helper, so the macro is needed to stop the
  // test as well. The callback adds a check of the bearer token on each request to what the helper
  // compares.
  ASSERT_NO_FATAL_FAILURE(ExpectWires(f, cases, [](const Wire& c, const zem::testing::RecordedRequest& got) {
    EXPECT_EQ(got.header("authorization"), "Bearer token-1") << c.name;
  }));
}

TEST(MailEndpoints, ComposeCarriesItsIdempotencyKey) {
  ClientFixture f;
  f.server.on("POST", "/api/compose",
              Reply::Json(200, R"({"status":"sent","message_id":"7","scheduled":null})"));
  models::ComposeRequest mail;
  mail.To = "bob@x.test";
  ASSERT_TRUE(Compose(*f.client, Context(), mail, "key-1").ok());
  // This looks at the latest request, so it has to come before the second call to Compose.
  EXPECT_EQ(f.server.last().header("idempotency-key"), "key-1");
  ASSERT_TRUE(Compose(*f.client, Context(), mail).ok());
  // Without a key the header must be absent, not present with an empty value.
  EXPECT_EQ(f.server.last().headers.count("idempotency-key"), 0u);
}

TEST(MailEndpoints, DecodeTheirAnswers) {
  ClientFixture f;
  f.server.on("GET", "/api/mailboxes",
              Reply::Json(200, R"({"mailboxes":[{"id":"1","name":"INBOX","total":3,"unseen":1}]})"));
  auto boxes = Mailboxes(*f.client, Context());
  ASSERT_TRUE(boxes.ok());
  // This must be fatal, since indexing an empty list below would be undefined.
  ASSERT_EQ(boxes->size(), 1u);
  EXPECT_EQ((*boxes)[0].Name, "INBOX");
  EXPECT_EQ((*boxes)[0].Unseen, 1);

  // A missing or null envelope key is an empty list, not an error.
  for (std::string body : {R"({})", R"({"labels":null})"}) {
    f.server.on("GET", "/api/labels", Reply::Json(200, body));
    auto labels = Labels(*f.client, Context());
    ASSERT_TRUE(labels.ok()) << body;
    EXPECT_TRUE(labels->empty()) << body;
  }

  f.server.on("POST", "/api/messages/move",
              Reply::Json(200, R"({"messages":[{"id":"n1","uid":9,"mailbox":"Archive"}]})"));
  auto moved = Move(*f.client, Context(), {"m1"}, "Archive");
  ASSERT_TRUE(moved.ok());
  // The fields stand in the order id, uid, mailbox.
  EXPECT_EQ(*moved, (std::vector<models::MovedMessage>{{"n1", 9, "Archive"}}));

  f.server.on("GET", "/api/mailboxes/INBOX/messages/m1/attachments/0", Reply::Bytes("\x01\x02", "x/y"));
  auto bytes = Attachment(*f.client, Context(), "INBOX", "m1", 0);
  ASSERT_TRUE(bytes.ok());
  // The attachment body comes back as raw bytes; it is not JSON and would not decode as such.
  EXPECT_EQ(*bytes, "\x01\x02");

  // A shape that does not decode returns nothing partial.
  f.server.on("GET", "/api/search", Reply::Json(200, R"({"messages":[{"id":"a"},{"id":7}],"count":2})"));
  // The second message has the number 7 where its id should be text. That fails the whole answer,
  // though the first message is well formed.
  auto found = Search(*f.client, Context(), "x", 0, 10);
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().kind, ErrorKind::Unreadable);

  // Server failures pass through unchanged.
  f.server.on("GET", "/api/reminders", Reply::Json(500, R"({"error":"db down"})"));
  auto reminders = Reminders(*f.client, Context());
  ASSERT_FALSE(reminders.ok());
  // The error text is taken from the "error" key of the reply body.
  EXPECT_EQ(reminders.error().text(), "db down");
}

TEST(Compose, ResultIsTheScheduledSendWhenThereIsOne) {
  ClientFixture f;
  struct Case {
    std::string answer;
    models::SendResult want;
  };
  // A scheduled object wins over message_id, so the first answer gives s1 and not m9. With null or
  // no such key the result falls back to message_id. The last answer has no status at all and
  // still yields m9, so the choice does not hang on that key.
  const Case cases[] = {
      {R"({"status":"scheduled","message_id":"m9","scheduled":{"id":"s1","send_at":"2025-03-07T08:30:15Z"}})",
       {true, "s1"}},
      {R"({"status":"sent","message_id":"m9","scheduled":null})", {false, "m9"}},
      {R"({"message_id":"m9"})", {false, "m9"}},
  };
  for (const auto& c : cases) {
    // Registering the same route again replaces its former reply, which lets one server serve the
    // cases in turn.
    f.server.on("POST", "/api/compose", Reply::Json(200, c.answer));
    auto got = Compose(*f.client, Context(), models::ComposeRequest{});
    ASSERT_TRUE(got.ok()) << c.answer;
    EXPECT_EQ(*got, c.want) << c.answer;
  }
}

TEST(CalendarEndpoints, SendInvitesOnlyOnCreationAndTimesInUTC) {
  const Context ctx;
  models::NewEvent event;
  event.Title = "Review";
  // With offset 2 this is 07:00:30 in UTC, and the 250 milliseconds are cut off in the body. The
  // end, 10:00:00, becomes 08:00:00.
  event.StartAt = civil(2025, 3, 7, 9, 0, 30, 2, 250);
  event.EndAt = civil(2025, 3, 7, 10, 0, 0, 2);
  event.Color = "blue";
  event.SendInvites = true;  // overruled by the operations
  // The event without invitees also has SendInvites set, so the bodies below show that the flag
  // sent follows from the operation and the invitees, not from the caller's value.
  models::NewEvent invited = event;
  invited.Invitees = {{"ann@x.test", "Ann"}, {"bob@x.test", ""}};

  // The part that the create and update bodies share. It ends in a comma, so each case has to
  // append at least one more key before the closing brace.
  const std::string fields =
      R"("title":"Review","start_at":"2025-03-07T07:00:30Z","end_at":"2025-03-07T08:00:00Z","all_day":false,)"
      R"("location":"","description":"","color":"blue",)";
  // UpdateEvent is given the event with invitees, yet its body has no invitees key and
  // send_invites is false. CreateEvent leaves the invitees key out when there are none, and a
  // guest without a name is sent with an empty one.
  const Wire cases[] = {
      {"Events",
       [&](auto& c) {
         // Midnight on 1 March with offset 1 is 23:00 on 28 February in UTC, so the date changes
         // along with the hour. The colons are escaped as %3A in the query.
         return drop(Events(c, ctx, civil(2025, 3, 1, 0, 0, 0, 1), civil(2025, 4, 1, 0, 0, 0, 0)));
       },
       "GET", "/api/calendar/events", "from=2025-02-28T23%3A00%3A00Z&to=2025-04-01T00%3A00%3A00Z", ""},
      {"Event", [&](auto& c) { return drop(Event(c, ctx, "e/1")); }, "GET", "/api/calendar/events/e%2F1", "",
       ""},
      {"CreateEvent without invitees", [&](auto& c) { return drop(CreateEvent(c, ctx, event)); }, "POST",
       "/api/calendar/events", "", "{" + fields + R"("send_invites":false})"},
      {"CreateEvent with invitees", [&](auto& c) { return drop(CreateEvent(c, ctx, invited)); }, "POST",
       "/api/calendar/events", "",
       "{" + fields +
           R"("invitees":[{"email":"ann@x.test","name":"Ann"},{"email":"bob@x.test","name":""}],"send_invites":true})"},
      {"UpdateEvent", [&](auto& c) { return drop(UpdateEvent(c, ctx, "e1", invited)); }, "PUT",
       "/api/calendar/events/e1", "", "{" + fields + R"("send_invites":false})"},
      {"DeleteEvent", [&](auto& c) { return DeleteEvent(c, ctx, "e1"); }, "DELETE", "/api/calendar/events/e1",
       "", ""},
      {"AddInvitee",
       [&](auto& c) {
         return AddInvitee(c, ctx, "e1", {"ann@x.test", "Ann"});
       },
       "POST", "/api/calendar/events/e1/invitees", "", R"({"email":"ann@x.test","name":"Ann"})"},
      {"RemoveInvitee", [&](auto& c) { return RemoveInvitee(c, ctx, "e1", "i/1"); }, "DELETE",
       "/api/calendar/events/e1/invitees/i%2F1", "", ""},
  };
  ClientFixture f;
  f.server.otherwise(Reply::Json(200, "{}"));
  ASSERT_NO_FATAL_FAILURE(ExpectWires(f, cases));

  // A reply for an exact route takes precedence over the general one set above.
  f.server.on(
      "GET", "/api/calendar/events/e1",
      Reply::Json(200, R"({"event":{"id":"e1","title":"Review","start_at":"2025-03-07T09:00:00+02:00",)"
                       R"("end_at":"2025-03-07T08:00:00.5Z","all_day":false}})"));
  auto got = Event(*f.client, ctx, "e1");
  ASSERT_TRUE(got.ok()) << got.error().text();
  EXPECT_EQ(got->ID, "e1");
  // The offset in the reply is applied on reading: 09:00 at +02:00 is 07:00 in UTC.
  EXPECT_EQ(got->StartAt, civil(2025, 3, 7, 7, 0, 0, 0));
  // Reading keeps fractions of a second, .5 being 500 milliseconds, although sending cuts them
  // off.
  EXPECT_EQ(got->EndAt, civil(2025, 3, 7, 8, 0, 0, 0, 500));
}

}  // namespace
}  // namespace zem::api
