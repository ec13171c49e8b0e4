// The server's answers read back through the client's own records: whatever the server says must survive
// the client's decoder, so a key spelt differently on either side shows up here rather than in the app.
#include <functional>
#include <string>
#include <vector>

#include "core/models/calendar.h"
#include "core/models/discussions.h"
#include "core/models/json.h"
#include "core/models/mail.h"
#include "core/models/people.h"
#include "core/models/sending.h"
#include "devserver/test_fixture.h"

namespace zem::devserver::testing {
namespace {

// Zero and false count as empty too, so a comparison made after withoutEmpty() cannot tell them
// from a missing key. Cases that want a number or a flag checked need a value other than these.
bool isEmptyValue(const Json& v) {
  return v.is_null() || v == "" || v == 0 || v == false || (v.is_array() && v.empty()) ||
         (v.is_object() && v.empty());
}

// Empty values read the same as missing keys, so they are dropped on both sides before comparing.
Json withoutEmpty(const Json& v) {
  // Elements are cleaned but never dropped, so the length of a list and the place of each element
  // still count: [{"a": 0}, {"a": 1}] becomes [{}, {"a": 1}].
  if (v.is_array()) {
    Json out = Json::array();
    for (const auto& e : v) out.push_back(withoutEmpty(e));
    return out;
  }
  if (!v.is_object()) return v;
  Json out = Json::object();
  for (const auto& [key, value] : v.items()) {
    Json kept = withoutEmpty(value);
    // The test comes after the recursion, so an object that only held empty values goes as well:
    // {"a": {"b": ""}} ends as {}.
    if (!isEmptyValue(kept)) out[key] = std::move(kept);
  }
  return out;
}

// The value as the client reads it and would write it again, or the decoder's complaint.
template <class T>
Json throughClient(const Json& value) {
  // A key the client's record does not declare has no member to be kept in, so it is gone after
  // the second conversion and shows up as a difference.
  auto decoded = models::FromJSON<T>(value);
  // The complaint is returned as a value instead of ending the test, so the comparison in
  // expectSurvive() fails with the decoder's reason in its output.
  if (!decoded.ok()) return Json{{"client refused", decoded.error().message}};
  return models::ToJSON(*decoded);
}

// One reply to check. It is fetched before the case is built, and read is throughClient() for the
// record type expected in it.
struct Case {
  std::string name;
  Json answer;           // the whole reply
  std::string envelope;  // the key holding the record, or "" for the reply itself
  std::function<Json(const Json&)> read;
};

class RecordsTest : public DevServerTest {
 protected:
  // A wrong status is reported with the reply's text but does not stop the test, so later failures
  // may only follow from this one.
  Json ok(const httplib::Result& r) {
    EXPECT_EQ(r->status, 200) << r->body;
    return body(r);
  }

  // The function returns nothing because ASSERT_FALSE needs that. An empty record leaves the loop
  // and the remaining cases go unchecked, while a mere difference is reported and the loop goes
  // on.
  static void expectSurvive(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      // The answer is const here, so operator[] cannot add a missing key: a named envelope has to
      // be present in the reply.
      const Json& record = c.envelope.empty() ? c.answer : c.answer[c.envelope];
      // An empty answer would pass without showing anything.
      ASSERT_FALSE(isEmptyValue(record)) << c.name << ": " << c.answer.dump();
      // Both sides are compared as indented text, which lets a failure show the lines that differ.
      EXPECT_EQ(withoutEmpty(c.read(record)).dump(2), withoutEmpty(record).dump(2)) << c.name;
    }
  }
};

// First gives mara one of everything the API can return, then fetches each kind of record and
// passes it through the client. The steps before the fetches matter, since expectSurvive() rejects
// an empty record.
TEST_F(RecordsTest, AnswersSurviveTheClientsDecoder) {
  Session mara = signUp("mara");
  Session theo = signUp("theo");
  std::string budget = deliver(mara.email, "Budget", "Lena <lena@northwind.example>", "Numbers inside");
  // The clock moves on between deliveries so that the messages do not all carry the same time.
  clock_.advance(absl::Minutes(1));
  std::string trip = deliver(mara.email, "Trip", "Ann Lee <ann@outside.example>", "Tickets");
  clock_.advance(absl::Minutes(1));
  deliver(mara.email, "Lunch");
  // Puts a message with an attachment into Sent, for the peer, thread and sent message cases
  // below.
  Json sent = ok(post("/api/compose",
                      Json{{"to", "lena@northwind.example"},
                           {"subject", "Re: Budget"},
                           {"body", "ok"},
                           {"attachments", Json::array({{{"filename", "n.txt"}, {"content", "aGk="}}})}},
                      mara.token));
  // Sets both flags so that they are true in the replies; left false they would be dropped before
  // the comparison.
  ok(post("/api/messages/flags",
          Json{{"message_ids", {budget}}, {"add", {"\\Seen", "\\Flagged"}}, {"remove", Json::array()}},
          mara.token));
  Json scheduled = ok(post("/api/compose",
                           Json{{"to", "ann@outside.example"},
                                {"subject", "Later"},
                                {"body", "b"},
                                {"send_at", "2026-03-05T08:00:00Z"}},
                           mara.token));
  // The start lies inside the March window that the events case asks for, and the invitee gives
  // the record a nested list to carry.
  Json event =
      ok(post("/api/calendar/events",
              Json{{"title", "Review"},
                   {"start_at", "2026-03-03T09:00:00Z"},
                   {"end_at", "2026-03-03T10:00:00Z"},
                   {"location", "Room 2"},
                   {"invitees", Json::array({{{"email", "lena@northwind.example"}, {"name", "Lena"}}})}},
              mara.token));
  ok(post("/api/messages/remind", Json{{"message_ids", {trip}}, {"remind_at", "2026-03-04T09:00:00Z"}},
          mara.token));
  Json started =
      ok(post("/api/discussions",
              Json{{"message_id", budget}, {"body", "Thoughts?"}, {"mentions", {theo.id}}}, mara.token));
  std::string discussion = started.value("id", "");
  // Only the Trip message leaves INBOX; Budget has to stay, as later requests look it up there.
  // The reminder was set on Trip before this move and must still be listed after it, or the
  // reminders case would be empty.
  Json moved =
      ok(post("/api/messages/move", Json{{"message_ids", {trip}}, {"destination", "Archive"}}, mara.token));

  auto at = [&](const std::string& path) { return ok(get(path, mara.token)); };
  using namespace models;
  // All the requests run while this list is built, before the first comparison. The first page
  // asks for offset=1 because an offset of 0 would be dropped as empty; with Budget and Lunch
  // still in INBOX, there is a message left to return at that offset.
  const std::vector<Case> cases = {
      {"user", at("/api/auth/me"), "user", throughClient<User>},
      {"mailboxes", at("/api/mailboxes"), "mailboxes", throughClient<std::vector<Mailbox>>},
      {"page", at("/api/mailboxes/INBOX/messages?limit=1&offset=1"), "", throughClient<MessagePage>},
      {"page with peer", at("/api/mailboxes/INBOX/messages?peer=Sent"), "", throughClient<MessagePage>},
      {"message", at("/api/mailboxes/INBOX/messages/" + budget), "", throughClient<Message>},
      {"sent message", at("/api/mailboxes/Sent/messages/" + sent.value("message_id", "")), "",
       throughClient<Message>},
      {"thread", at("/api/mailboxes/INBOX/thread?subject=Budget"), "", throughClient<Thread>},
      {"search", at("/api/search?q=budget&limit=5&offset=0"), "", throughClient<SearchPage>},
      {"labels", at("/api/labels"), "labels", throughClient<std::vector<MailLabel>>},
      {"contacts", at("/api/contacts?q=lena"), "contacts", throughClient<std::vector<Contact>>},
      {"person", at("/api/people/lena@northwind.example"), "", throughClient<Person>},
      {"created event", event, "event", throughClient<CalendarEvent>},
      {"events", at("/api/calendar/events?from=2026-03-01T00:00:00Z&to=2026-04-01T00:00:00Z"), "events",
       throughClient<std::vector<CalendarEvent>>},
      {"reminders", at("/api/reminders"), "reminders", throughClient<std::vector<Reminder>>},
      {"scheduled on compose", scheduled, "scheduled", throughClient<ScheduledSend>},
      {"scheduled sends", at("/api/scheduled-sends"), "scheduled", throughClient<std::vector<ScheduledSend>>},
      {"moved", moved, "messages", throughClient<std::vector<MovedMessage>>},
      {"discussions", at("/api/discussions?limit=20"), "discussions",
       throughClient<std::vector<DiscussionSummary>>},
      {"discussion", at("/api/discussions/" + discussion), "", throughClient<Discussion>},
      {"directory", at("/api/org/directory"), "entries", throughClient<std::vector<DirectoryEntry>>},
  };
  expectSurvive(cases);
}

// The demo data fills what the cases above leave empty: unsubscribe links, companies, label pages.
TEST_F(RecordsTest, DemoAnswersSurviveTheClientsDecoder) {
  // Seeding has to come before signing in, as the account and its password are taken from what it
  // returns.
  auto accounts = server_->SeedDemo();
  ASSERT_TRUE(accounts.ok()) << accounts.error().text();
  Session me = signIn(accounts->front().email, accounts->front().password);
  auto at = [&](const std::string& path) { return ok(get(path, me.token)); };
  // Encode() is needed because the search holds a colon and an at sign. The list is copied out of
  // the reply, which is a temporary, so that letter can refer into it afterwards.
  Json newsletters = at("/api/search?q=" + Encode("from:news@") + "&limit=1&offset=0")["messages"];
  ASSERT_FALSE(newsletters.empty());
  const Json& letter = newsletters[0];
  Json message = at("/api/mailboxes/" + letter.value("mailbox", "") + "/messages/" + letter.value("id", ""));
  // Without this check a missing key would pass unnoticed, since it would be absent on both sides
  // of the comparison. The same holds for company_info below.
  ASSERT_TRUE(message.contains("unsubscribe")) << message.dump();
  Json person = at("/api/people/lena@northwind.example");
  ASSERT_TRUE(person.contains("company_info")) << person.dump();
  std::string label;
  Json labels = at("/api/labels")["labels"];
  // Takes the last label that is not a system one and has messages. A label without messages would
  // give a page with no summaries to put through the decoder.
  for (const auto& l : labels) {
    if (!l.value("system", false) && l.value("total", 0) > 0) label = l.value("id", "");
  }
  ASSERT_FALSE(label.empty()) << labels.dump();

  using namespace models;
  expectSurvive({
      {"newsletter", message, "", throughClient<Message>},
      {"person with company", person, "", throughClient<Person>},
      {"label page", at("/api/labels/" + label + "/messages?limit=20&offset=0"), "",
       throughClient<MessagePage>},
      {"inbox", at("/api/mailboxes/INBOX/messages?limit=100"), "", throughClient<MessagePage>},
      {"events", at("/api/calendar/events?from=2026-01-01T00:00:00Z&to=2027-01-01T00:00:00Z"), "events",
       throughClient<std::vector<CalendarEvent>>},
      {"discussions", at("/api/discussions?limit=20"), "discussions",
       throughClient<std::vector<DiscussionSummary>>},
  });
}

// A body the client's record cannot hold, or that lacks a key it must carry, is refused naming the key,
// however deep it lies.
TEST_F(RecordsTest, BadBodiesAreRefusedNamingTheKey) {
  Session mara = signUp("mara");
  const Json event = {
      {"title", "Review"}, {"start_at", "2026-03-03T09:00:00Z"}, {"end_at", "2026-03-03T10:00:00Z"}};
  // The body is taken by value, so each row changes its own copy and the shared mail and event
  // stay valid for the next.
  auto with = [](Json body, const std::string& key, Json value) {
    body[key] = std::move(value);
    return body;
  };
  // Complete apart from what a row changes, so that the changed key is the only reason for a
  // refusal.
  const Json mail = {{"to", "bob@zem.example"}, {"body", "b"}};
  struct Refusal {
    std::string path;
    Json body;
    std::string error;
  };
  // The rows show which complaint wins. A value of the wrong kind is named by its innermost key,
  // or by the list when an element itself is wrong. A required key that is missing or null is
  // reported as required, not as a wrong type. For times, an empty end_at counts as missing, while
  // text such as "soon" is a malformed time.
  for (const auto& c : std::vector<Refusal>{
           {"/api/compose", with(mail, "to", 7), "\"to\" must be a string"},
           {"/api/compose", with(mail, "attachments", "a.txt"), "\"attachments\" must be a list"},
           {"/api/compose", with(mail, "attachments", Json::array({"a.txt"})),
            "\"attachments\" must be a list of objects"},
           {"/api/compose", with(mail, "attachments", Json::array({{{"filename", 3}, {"content", ""}}})),
            "\"filename\" must be a string"},
           {"/api/compose", with(mail, "send_at", "soon"), "\"send_at\" must be an RFC 3339 time"},
           {"/api/calendar/events", with(event, "all_day", "yes"), "\"all_day\" must be true or false"},
           {"/api/calendar/events", with(event, "end_at", 5), "\"end_at\" must be an RFC 3339 time"},
           {"/api/calendar/events",
            with(event, "invitees", Json::array({{{"email", "a@b.example"}, {"name", 5}}})),
            "\"name\" must be a string"},
           {"/api/compose", with(mail, "attachments", Json::array({{{"filename", "a"}}})),
            "\"content\" is required"},
           {"/api/compose",
            with(mail, "attachments", Json::array({{{"filename", nullptr}, {"content", ""}}})),
            "\"filename\" is required"},
           {"/api/calendar/events", with(event, "start_at", nullptr), "\"start_at\" is required"},
           {"/api/calendar/events", with(event, "end_at", ""), "\"end_at\" is required"},
           {"/api/calendar/events", with(event, "invitees", Json::array({{{"name", "Lena"}}})),
            "\"email\" is required"},
       }) {
    // A mismatch does not end the loop, so the path and body are printed to tell which row failed.
    EXPECT_EQ(refusal(post(c.path, c.body, mara.token), 400), c.error) << c.path << " " << c.body.dump();
  }
}

}  // namespace
}  // namespace zem::devserver::testing
