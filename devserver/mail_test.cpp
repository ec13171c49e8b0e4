/*
 * Tests the mail endpoints by sending requests through the fixture and checking the JSON that
 * comes back. Mail gets in either as incoming mail through deliver or as the user's own through
 * send, which posts to the compose endpoint; the tests then read it by mailbox, thread, label,
 * search or contact. Time moves only when a test advances the clock, so tests that depend on dates
 * step it between messages. A second account is signed up where a test checks that users see only
 * their own data.
 */
#include "devserver/test_fixture.h"

namespace zem::devserver::testing {
namespace {

class MailTest : public DevServerTest {
 protected:
  // The framework builds a new fixture for each test, so this sign-up runs every time and no test
  // depends on another's mail.
  void SetUp() override {
    DevServerTest::SetUp();
    me_ = signUp("mara");
  }

  // Returns the id used in message URLs, not the Message-ID header in angle brackets. A refused
  // request fails the status check but does not stop the test; the id is then empty if the answer
  // has none, and later lookups fail too.
  std::string send(const Json& request, const std::string& token) {
    auto r = post("/api/compose", request, token);
    Json j = body(r);
    EXPECT_EQ(r->status, 200) << r->body;
    return j.value("message_id", "");
  }

  // Every item must have an id, because operator[] on a const object does not allow a missing key.
  static std::vector<std::string> ids(const Json& list) {
    std::vector<std::string> out;
    for (const auto& m : list) out.push_back(m["id"]);
    return out;
  }

  // A missing subject becomes an empty string, so it shows up as a mismatch in the comparison.
  static std::vector<std::string> subjects(const Json& list) {
    std::vector<std::string> out;
    for (const auto& m : list) out.push_back(m.value("subject", ""));
    return out;
  }

  Session me_;
};

TEST_F(MailTest, MailboxesListTheSixWithTotalsAndUnseen) {
  deliver(me_.email, "One");
  deliver(me_.email, "Two");
  Json j = body(get("/api/mailboxes", me_.token));
  std::vector<std::string> names;
  for (const auto& m : j["mailboxes"]) names.push_back(m["name"]);
  // The order is part of the contract; the checks below rely on INBOX at index 0 and Sent at index
  // 1.
  EXPECT_EQ(names, (std::vector<std::string>{"INBOX", "Sent", "Archive", "Trash", "Drafts", "Junk"}));
  EXPECT_EQ(j["mailboxes"][0]["id"], "INBOX");
  EXPECT_EQ(j["mailboxes"][0]["total"], 2);
  EXPECT_EQ(j["mailboxes"][0]["unseen"], 2);
  EXPECT_EQ(j["mailboxes"][1]["total"], 0);
}

TEST_F(MailTest, PagesRunNewestFirstWithCountAndOffset) {
  for (int i = 0; i < 5; ++i) {
    deliver(me_.email, "Message " + std::to_string(i));
    clock_.advance(absl::Minutes(1));
  }
  // Five messages one minute apart: offset 0 with limit 2 gives numbers 4 and 3, and offset 4
  // leaves only number 0. The count stays 5 because it covers the mailbox, not the page.
  Json first = body(get("/api/mailboxes/INBOX/messages?limit=2&offset=0", me_.token));
  EXPECT_EQ(subjects(first["messages"]), (std::vector<std::string>{"Message 4", "Message 3"}));
  EXPECT_EQ(first["count"], 5);
  EXPECT_EQ(first["unseen"], 5);
  EXPECT_EQ(first["limit"], 2);
  // The related list appears only when a peer mailbox is asked for.
  EXPECT_FALSE(first.contains("related"));
  Json last = body(get("/api/mailboxes/INBOX/messages?limit=2&offset=4", me_.token));
  EXPECT_EQ(subjects(last["messages"]), (std::vector<std::string>{"Message 0"}));
  const Json& m = first["messages"][0];
  EXPECT_EQ(m["mailbox"], "INBOX");
  // Delivered mail starts unseen, and no flags means an empty array rather than a missing key.
  EXPECT_EQ(m["flags"], Json::array());
  EXPECT_EQ(m["from"], "Ann Lee <ann@outside.example>");
  EXPECT_EQ(m["snippet"], "Hello there");
  EXPECT_TRUE(m["message_id"].get<std::string>().starts_with("<"));
  // Message 4 arrives after four one-minute steps, which puts the starting time of the clock at
  // 09:00.
  EXPECT_EQ(m["date"], "2026-03-02T09:04:00Z");
}

TEST_F(MailTest, PageRefusals) {
  EXPECT_EQ(refusal(get("/api/mailboxes/Nowhere/messages", me_.token), 404), "mailbox Nowhere not found");
  // Mailbox names are matched with case, so the lower-case form is refused like an unknown one.
  EXPECT_EQ(refusal(get("/api/mailboxes/inbox/messages", me_.token), 404), "mailbox inbox not found");
  EXPECT_EQ(refusal(get("/api/mailboxes/INBOX/messages?limit=0", me_.token), 400),
            "\"limit\" must be between 1 and 500");
  EXPECT_EQ(refusal(get("/api/mailboxes/INBOX/messages?offset=x", me_.token), 400),
            "\"offset\" must be a whole number");
  // An unknown peer is a bad parameter and gives 400, while an unknown mailbox in the path gives
  // 404.
  EXPECT_EQ(refusal(get("/api/mailboxes/INBOX/messages?peer=Elsewhere", me_.token), 400),
            "unknown peer mailbox Elsewhere");
  EXPECT_EQ(get("/api/mailboxes/INBOX/messages", "").value().status, 401);
}

TEST_F(MailTest, PeerAddsTheOtherMailboxsMessagesOfTheConversationsOnThePage) {
  deliver(me_.email, "Budget");
  clock_.advance(absl::Minutes(1));
  deliver(me_.email, "Lunch");
  clock_.advance(absl::Minutes(1));
  // "RE: budget" belongs with "Budget" because the conversation key ignores the reply prefix and
  // letter case. "Unrelated" has no partner in the inbox and must stay out of the related list.
  send(Json{{"to", "ann@outside.example"}, {"subject", "RE: budget"}, {"body", "Looks fine"}}, me_.token);
  send(Json{{"to", "ann@outside.example"}, {"subject", "Unrelated"}, {"body", "x"}}, me_.token);

  Json inbox = body(get("/api/mailboxes/INBOX/messages?limit=50&offset=0&peer=Sent", me_.token));
  EXPECT_EQ(subjects(inbox["messages"]), (std::vector<std::string>{"Lunch", "Budget"}));
  EXPECT_EQ(subjects(inbox["related"]), (std::vector<std::string>{"RE: budget"}));
  EXPECT_EQ(inbox["related"][0]["mailbox"], "Sent");
  // Related messages are not counted: the inbox holds two, and the one from Sent comes on top.
  EXPECT_EQ(inbox["count"], 2);

  // Only conversations on the page count: a page holding only "Lunch" has no related mail.
  Json page = body(get("/api/mailboxes/INBOX/messages?limit=1&offset=0&peer=Sent", me_.token));
  EXPECT_EQ(page["related"], Json::array());

  // The same pairing works from the other side, with Sent as the page and INBOX as the peer.
  Json sent = body(get("/api/mailboxes/Sent/messages?peer=INBOX", me_.token));
  EXPECT_EQ(subjects(sent["related"]), (std::vector<std::string>{"Budget"}));
}

TEST_F(MailTest, MessageReadsInFullAndOthersMessagesAreNotFound) {
  std::string id = send(Json{{"to", "ann@outside.example, Bo <bo@outside.example>"},
                             {"cc", "cy@outside.example"},
                             {"subject", "Files"},
                             {"body", "See attached"},
                             {"attachments", Json::array({{{"filename", "notes.txt"},
                                                           {"content_type", "text/plain"},
                                                           {"content", "aGVsbG8gd29ybGQ="}}})}},
                        me_.token);
  auto r = get("/api/mailboxes/Sent/messages/" + id + "?raw=false", me_.token);
  Json m = body(r);
  ASSERT_EQ(r->status, 200);
  EXPECT_EQ(m["subject"], "Files");
  EXPECT_EQ(m["from"], "mara <mara@zem.example>");
  EXPECT_EQ(m["cc"], "cy@outside.example");
  EXPECT_EQ(m["body_text"], "See attached");
  // A message the user sent is stored as already seen.
  EXPECT_EQ(m["flags"], Json::array({"\\Seen"}));
  ASSERT_EQ(m["attachments"].size(), 1u);
  // The size is that of the decoded content: "hello world" has 11 bytes, while the base64 text
  // sent above has 16 characters.
  EXPECT_EQ(m["attachments"][0],
            (Json{{"index", 0}, {"filename", "notes.txt"}, {"content_type", "text/plain"}, {"size", 11}}));

  auto a = get("/api/mailboxes/Sent/messages/" + id + "/attachments/0", me_.token);
  EXPECT_EQ(a->status, 200);
  EXPECT_EQ(a->body, "hello world");
  EXPECT_EQ(a->get_header_value("Content-Type"), "text/plain");
  // The only attachment has index 0, so index 1 is just past the end.
  EXPECT_EQ(get("/api/mailboxes/Sent/messages/" + id + "/attachments/1", me_.token)->status, 404);

  // Another user gets the same answer as for an id that does not exist, for the message and for
  // its attachment.
  Session bob = signUp("bob");
  EXPECT_EQ(refusal(get("/api/mailboxes/Sent/messages/" + id, bob.token), 404), "message not found");
  EXPECT_EQ(get("/api/mailboxes/Sent/messages/" + id + "/attachments/0", bob.token)->status, 404);
  // An id that is not a decimal number cannot name a message, so the answer is 404 and not 400.
  EXPECT_EQ(get("/api/mailboxes/Sent/messages/abc", me_.token)->status, 404);
}

TEST_F(MailTest, ThreadGathersTheConversationAcrossMailboxesByBaseSubject) {
  deliver(me_.email, "Budget");
  clock_.advance(absl::Minutes(1));
  send(Json{{"to", "ann@outside.example"}, {"subject", "Re: Budget"}, {"body", "ok"}}, me_.token);
  clock_.advance(absl::Minutes(1));
  // Stacked prefixes are all removed, so this joins "Budget". It is delivered at the same clock
  // time as the next two messages.
  deliver(me_.email, "Fwd: RE: budget");
  deliver(me_.email, "Budget review");  // another conversation
  std::string trashed = deliver(me_.email, "Re: Budget");
  post("/api/messages/move", Json{{"message_ids", {trashed}}, {"destination", "Trash"}}, me_.token);

  // Opened from INBOX, the thread also takes in the sent reply, oldest first. The trashed reply is
  // left out although its subject matches.
  Json t = body(get("/api/mailboxes/INBOX/thread?subject=Budget", me_.token));
  EXPECT_EQ(subjects(t["messages"]), (std::vector<std::string>{"Budget", "Re: Budget", "Fwd: RE: budget"}));
  EXPECT_EQ(t["discussions"], Json::array());
  EXPECT_EQ(t["can_discuss"], true);

  // Opened from Trash, the thread holds only what lies there, so the one trashed message comes
  // back alone.
  Json bin = body(get("/api/mailboxes/Trash/thread?subject=budget", me_.token));
  EXPECT_EQ(ids(bin["messages"]), std::vector<std::string>{trashed});

  // An empty subject is valid and gives an empty thread with nothing to discuss; leaving the
  // parameter out is a 400.
  Json none = body(get("/api/mailboxes/INBOX/thread?subject=", me_.token));
  EXPECT_EQ(none["messages"], Json::array());
  EXPECT_EQ(none["can_discuss"], false);
  EXPECT_EQ(get("/api/mailboxes/INBOX/thread", me_.token)->status, 400);

  Session loner = signUp("loner", "");
  deliver(loner.email, "Budget");
  // can_discuss depends on the account as well as the subject: the same subject gave true for the
  // first user.
  EXPECT_EQ(body(get("/api/mailboxes/INBOX/thread?subject=Budget", loner.token))["can_discuss"], false);
}

// A subject past any URL limit is sent in the body; the query form answers 414 for it.
TEST_F(MailTest, ThreadOfALongSubjectOpensFromTheBody) {
  const std::string subject(10000, 'q');
  deliver(me_.email, subject);
  clock_.advance(absl::Minutes(1));
  deliver(me_.email, "Re: " + subject);
  // This differs only in its last character, so it would join the thread if the key were cut to a
  // shorter length.
  deliver(me_.email, subject + "x");  // another conversation

  // The prefix is removed from the subject in the body too, so "Fwd:" finds the plain subject and
  // its reply.
  auto r = post("/api/mailboxes/INBOX/thread", Json{{"subject", "Fwd: " + subject}}, me_.token);
  ASSERT_EQ(r->status, 200) << r->body.substr(0, 200);
  Json t = body(r);
  EXPECT_EQ(subjects(t["messages"]), (std::vector<std::string>{subject, "Re: " + subject}));
  EXPECT_EQ(t["can_discuss"], true);

  EXPECT_EQ(get("/api/mailboxes/INBOX/thread?subject=" + subject, me_.token)->status, 414);
  EXPECT_EQ(refusal(post("/api/mailboxes/INBOX/thread", Json::object(), me_.token), 400),
            "\"subject\" is required");
}

TEST_F(MailTest, LabelsAndSmartLabelsListTheirMessages) {
  std::string a = deliver(me_.email, "Invoice 1", "Billing <billing@cloud.example>");
  std::string b = deliver(me_.email, "Hello", "Ann <ann@outside.example>");
  std::string c = deliver(me_.email, "Invoice 2", "Billing <billing@cloud.example>");
  auto work = server_->CreateLabel(me_.email, "Work", "blue", "");
  // The query matches Invoice 1 and Invoice 2 at first. Once Invoice 2 is marked seen below, only
  // Invoice 1 is left, hence the total of 1.
  auto smart = server_->CreateLabel(me_.email, "Bills", "green", "from:billing is:unread");
  ASSERT_TRUE(work.ok() && smart.ok());
  EXPECT_EQ(post("/api/messages/labels",
                 Json{{"message_ids", {a, b}}, {"add", {*work}}, {"remove", Json::array()}}, me_.token)
                ->status,
            200);
  post("/api/messages/flags", Json{{"message_ids", {c}}, {"add", {"\\Seen"}}, {"remove", Json::array()}},
       me_.token);

  Json labels = body(get("/api/labels", me_.token))["labels"];
  // Two labels were created here; the third, "Important", is a system label the account already
  // has.
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0]["name"], "Important");
  EXPECT_EQ(labels[0]["system"], true);
  EXPECT_EQ(labels[1]["name"], "Work");
  EXPECT_EQ(labels[1]["total"], 2);
  EXPECT_EQ(labels[1]["unread"], 2);
  EXPECT_EQ(labels[2]["query"], "from:billing is:unread");
  EXPECT_EQ(labels[2]["total"], 1);

  Json work_page = body(get("/api/labels/" + *work + "/messages?limit=50&offset=0", me_.token));
  // The clock did not move between deliveries, so the later message comes first on equal dates.
  EXPECT_EQ(ids(work_page["messages"]), (std::vector<std::string>{b, a}));
  EXPECT_EQ(work_page["messages"][0]["labels"][0]["name"], "Work");
  Json smart_page = body(get("/api/labels/" + *smart + "/messages?limit=50&offset=0", me_.token));
  EXPECT_EQ(ids(smart_page["messages"]), std::vector<std::string>{a});
  EXPECT_EQ(smart_page["count"], 1);

  // A smart label follows its query and cannot be applied by hand.
  EXPECT_EQ(
      refusal(post("/api/messages/labels", Json{{"message_ids", {b}}, {"add", {*smart}}}, me_.token), 400),
      "a smart label cannot be applied; it follows its query");
  // A label of another user is answered as not found.
  Session bob = signUp("bob");
  EXPECT_EQ(get("/api/labels/" + *work + "/messages", bob.token)->status, 404);
}

TEST_F(MailTest, SearchOperators) {
  std::string plan =
      deliver(me_.email, "Quarterly plan", "Lena <lena@northwind.example>", "The budget is attached");
  clock_.advance(absl::Minutes(1));
  std::string lunch = deliver(me_.email, "Lunch", "Omar <omar@tailspin.example>", "Pizza on Friday?");
  clock_.advance(absl::Minutes(1));
  std::string sent = send(Json{{"to", "Lena <lena@northwind.example>"},
                               {"subject", "Budget numbers"},
                               {"body", "Here are the numbers"},
                               {"attachments", Json::array({{{"filename", "n.csv"}, {"content", "YQ=="}}})}},
                          me_.token);
  clock_.advance(absl::Minutes(1));
  std::string junk = deliver(me_.email, "Budget offer", "Spam <spam@junk.example>", "Cheap budget");
  post("/api/messages/move", Json{{"message_ids", {junk}}, {"destination", "Junk"}}, me_.token);
  post("/api/messages/flags",
       Json{{"message_ids", {lunch}}, {"add", {"\\Seen", "\\Flagged"}}, {"remove", Json::array()}},
       me_.token);
  auto work = server_->CreateLabel(me_.email, "Work Stuff", "", "");
  post("/api/messages/labels", Json{{"message_ids", {plan}}, {"add", {*work}}, {"remove", Json::array()}},
       me_.token);

  // A query and the ids it must return, newest first.
  struct Case {
    std::string q;
    std::vector<std::string> want;
  };
  // A plain search skips Junk, so "budget" finds two messages and in:anywhere adds the third.
  // Words must all match, and a minus excludes: -from:northwind keeps the sent mail, where that
  // address is only a recipient. An unclosed quote or SQL text is searched as ordinary words. The
  // strings with a NUL give their length, 6 + 1 + 7 = 14 for the first, because construction from
  // a plain literal would stop at the NUL; the search treats that byte as a separator.
  for (const Case& c : std::vector<Case>{
           {"budget", {sent, plan}},
           {"BUDGET numbers", {sent}},
           {"budget -numbers", {plan}},
           {"\"budget is\"", {plan}},
           {"from:northwind", {plan}},
           {"to:lena@northwind", {sent}},
           {"-from:northwind", {sent, lunch}},
           {"has:attachment", {sent}},
           {"is:unread", {plan}},
           {"is:read", {sent, lunch}},
           {"is:starred", {lunch}},
           {"in:sent", {sent}},
           {"in:junk", {junk}},
           {"in:anywhere budget", {junk, sent, plan}},
           {"label:\"work stuff\"", {plan}},
           {"label:nothing", {}},
           {"from:northwind budget is:unread", {plan}},
           {"", {sent, lunch, plan}},
           {"100% \"unclosed", {}},
           {"x' OR 1=1 --", {}},
           {std::string("budget\0numbers", 14), {sent}},
           {std::string("\0\0", 2), {sent, lunch, plan}},
           {std::string("\"budget\0numbers", 15), {sent}},
       }) {
    // Encoding carries quotes, percent signs and NUL bytes through the URL unchanged.
    auto r = get("/api/search?q=" + Encode(c.q) + "&limit=50&offset=0", me_.token);
    Json j = body(r);
    ASSERT_EQ(r->status, 200) << c.q << ": " << r->body;
    EXPECT_EQ(ids(j["messages"]), c.want) << c.q;
    // The limit of 50 is above every expected result, so the total equals the length of the page.
    EXPECT_EQ(j["count"], c.want.size()) << c.q;
  }
}

TEST_F(MailTest, ContactsComeFromCorrespondents) {
  deliver(me_.email, "Hi", "Ann Lee <ann@outside.example>");
  deliver(me_.email, "Hi again", "Ann Lee <ann@outside.example>");
  send(Json{{"to", "Bo Berg <bo@outside.example>, cy@else.example"}, {"subject", "s"}, {"body", "b"}},
       me_.token);
  Json all = body(get("/api/contacts?q=&limit=10", me_.token))["contacts"];
  // Ann wrote twice but is one contact, since a repeat only raises her use count. With the two
  // recipients of the sent message that makes three.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], (Json{{"name", "Ann Lee"}, {"email", "ann@outside.example"}}));
  // The search looks at the name as well and ignores case: "berg" finds "Bo Berg".
  Json bo = body(get("/api/contacts?q=berg&limit=10", me_.token))["contacts"];
  EXPECT_EQ(bo, Json::array({{{"name", "Bo Berg"}, {"email", "bo@outside.example"}}}));
  // %25 is an encoded percent sign. Used as a LIKE wildcard it would match every contact; the
  // empty result shows it is taken literally.
  EXPECT_EQ(body(get("/api/contacts?q=%25&limit=10", me_.token))["contacts"], Json::array());
  Session bob = signUp("bob");
  EXPECT_EQ(body(get("/api/contacts?q=&limit=10", bob.token))["contacts"], Json::array());
}

}  // namespace
}  // namespace zem::devserver::testing
