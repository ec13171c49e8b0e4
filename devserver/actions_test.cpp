/*
 * Tests moving, flagging, labelling and reminding through the server's HTTP API. Each test signs
 * up users, delivers messages straight to the server, posts an action and reads the mailboxes back
 * to see its effect. Reminders depend on the fixture's clock: a test advances it and then calls
 * Tick to have due messages returned.
 */
#include "devserver/test_fixture.h"

namespace zem::devserver::testing {
namespace {

class ActionsTest : public DevServerTest {
 protected:
  // Set in the constructor so that it is in place before DevServerTest::SetUp runs.
  ActionsTest() { token_ttl_ = absl::Hours(24); }
  void SetUp() override {
    DevServerTest::SetUp();
    me_ = signUp("mara");
  }

  // Returns the mailbox's first 50 messages as a JSON array. The status is not checked here.
  Json page(const std::string& mailbox) {
    return body(get("/api/mailboxes/" + mailbox + "/messages?limit=50&offset=0", me_.token))["messages"];
  }

  // Looks in INBOX only, so it suits messages that have not been moved.
  Json message(const std::string& id) { return body(get("/api/mailboxes/INBOX/messages/" + id, me_.token)); }

  Session me_;
};

TEST_F(ActionsTest, MoveChangesMailboxAndUid) {
  std::string a = deliver(me_.email, "One");
  std::string b = deliver(me_.email, "Two");
  auto r = post("/api/messages/move", Json{{"message_ids", {a, b}}, {"destination", "Archive"}}, me_.token);
  Json j = body(r);
  ASSERT_EQ(r->status, 200) << r->body;
  // Archive starts empty, so the messages get UIDs 1 and 2 there in the order of the request.
  EXPECT_EQ(j["messages"][0], (Json{{"id", a}, {"uid", 1}, {"mailbox", "Archive"}}));
  EXPECT_EQ(j["messages"][1]["uid"], 2);
  EXPECT_EQ(page("INBOX"), Json::array());
  EXPECT_EQ(page("Archive").size(), 2u);
  // Back to the inbox: a new UID there.
  j = body(post("/api/messages/move", Json{{"message_ids", {a}}, {"destination", "INBOX"}}, me_.token));
  // INBOX has already given out 1 and 2, so the returning message gets 3 and not its old number.
  EXPECT_EQ(j["messages"][0]["uid"], 3);
}

TEST_F(ActionsTest, BadMovesChangeNothing) {
  std::string a = deliver(me_.email, "One");
  Session bob = signUp("bob");
  std::string theirs = deliver(bob.email, "Theirs");
  struct Case {
    Json body;
    int status;
    std::string error;
  };
  // The first case pairs a message of the user's own with one of bob's: the whole request has to
  // fail, not just the foreign half. In the second, "archive" differs from "Archive" only in case.
  for (const Case& c : std::vector<Case>{
           {{{"message_ids", {a, theirs}}, {"destination", "Archive"}},
            404,
            "message " + theirs + " not found"},
           {{{"message_ids", {a}}, {"destination", "archive"}}, 400, "unknown mailbox archive"},
           {{{"message_ids", {a}}}, 400, "\"destination\" is required"},
           {{{"message_ids", Json::array()}, {"destination", "Archive"}},
            400,
            "\"message_ids\" must not be empty"},
           {{{"message_ids", a}, {"destination", "Archive"}},
            400,
            "\"message_ids\" must be a list of strings"},
           {{{"message_ids", {"x1"}}, {"destination", "Archive"}}, 404, "message not found"},
       }) {
    EXPECT_EQ(refusal(post("/api/messages/move", c.body, me_.token), c.status), c.error) << c.body.dump();
  }
  // Looked at once after all the cases: a move that went through in part would leave one of the
  // two inboxes short.
  EXPECT_EQ(page("INBOX").size(), 1u);
  EXPECT_EQ(body(get("/api/mailboxes/INBOX/messages", bob.token))["messages"].size(), 1u);
}

TEST_F(ActionsTest, FlagsAddAndRemove) {
  std::string a = deliver(me_.email, "One");
  auto set = [&](const Json& add, const Json& remove) {
    return post("/api/messages/flags", Json{{"message_ids", {a}}, {"add", add}, {"remove", remove}},
                me_.token);
  };
  EXPECT_EQ(set({"\\Seen", "\\Flagged", "$Label1"}, Json::array())->status, 200);
  // The flags come back in the order they were added.
  EXPECT_EQ(message(a)["flags"], Json::array({"\\Seen", "\\Flagged", "$Label1"}));
  EXPECT_EQ(set(Json::array(), {"\\Flagged", "$Label1"})->status, 200);
  EXPECT_EQ(message(a)["flags"], Json::array({"\\Seen"}));
  EXPECT_EQ(refusal(set({"bad flag"}, Json::array()), 400), "invalid flag bad flag");
  EXPECT_EQ(set({3}, Json::array())->status, 400);
  // Neither the flag with a space nor the number 3 may leave a trace after being refused.
  EXPECT_EQ(message(a)["flags"], Json::array({"\\Seen"}));
  Json mb = body(get("/api/mailboxes", me_.token))["mailboxes"][0];
  // The one message delivered carries \Seen, so no unseen ones remain.
  EXPECT_EQ(mb["unseen"], 0);
}

TEST_F(ActionsTest, LabelsApplyAndRemoveOnlyTheUsersOwn) {
  std::string a = deliver(me_.email, "One");
  auto work = *server_->CreateLabel(me_.email, "Work", "blue", "");
  Session bob = signUp("bob");
  // A label that does exist, but for bob. The 404 below therefore shows that ownership counts, not
  // just existence.
  auto bobs = *server_->CreateLabel(bob.email, "Bob's", "", "");
  EXPECT_EQ(post("/api/messages/labels",
                 Json{{"message_ids", {a}}, {"add", {work}}, {"remove", Json::array()}}, me_.token)
                ->status,
            200);
  EXPECT_EQ(message(a)["labels"],
            Json::array({{{"id", work}, {"name", "Work"}, {"color", "blue"}, {"system", false}}}));
  EXPECT_EQ(post("/api/messages/labels", Json{{"message_ids", {a}}, {"add", {bobs}}}, me_.token)->status,
            404);
  EXPECT_EQ(post("/api/messages/labels",
                 Json{{"message_ids", {a}}, {"add", Json::array()}, {"remove", {work}}}, me_.token)
                ->status,
            200);
  // Once the last label is gone the key itself is absent, rather than holding an empty list.
  EXPECT_FALSE(message(a).contains("labels"));
}

TEST_F(ActionsTest, ReminderTakesMessageOutOfInboxUntilItIsDue) {
  std::string a = deliver(me_.email, "Call back");
  // Marked as read first, otherwise the empty flags at the end would not prove that the return
  // makes it unread.
  post("/api/messages/flags", Json{{"message_ids", {a}}, {"add", {"\\Seen"}}, {"remove", Json::array()}},
       me_.token);
  EXPECT_EQ(refusal(post("/api/messages/remind",
                         Json{{"message_ids", {a}}, {"remind_at", "2026-03-02T08:00:00Z"}}, me_.token),
                    400),
            "\"remind_at\" must lie in the future");
  EXPECT_EQ(
      post("/api/messages/remind", Json{{"message_ids", {a}}, {"remind_at", "tomorrow"}}, me_.token)->status,
      400);
  // 11:30 at +01:00 is 10:30 UTC.
  ASSERT_EQ(post("/api/messages/remind",
                 Json{{"message_ids", {a}}, {"remind_at", "2026-03-02T11:30:00+01:00"}}, me_.token)
                ->status,
            200);
  EXPECT_EQ(page("INBOX"), Json::array());
  Json reminders = body(get("/api/reminders", me_.token))["reminders"];
  ASSERT_EQ(reminders.size(), 1u);
  // The time is given back in UTC, whatever offset it was sent with.
  EXPECT_EQ(reminders[0]["remind_at"], "2026-03-02T10:30:00Z");
  EXPECT_EQ(reminders[0]["message_id"], a);
  EXPECT_EQ(reminders[0]["subject"], "Call back");
  // The reminder still names INBOX, although the inbox listing hides the message for now.
  EXPECT_EQ(reminders[0]["mailbox"], "INBOX");

  // The steps fit a clock that starts at 09:00 UTC: after 89 minutes it is 10:29 and the message
  // stays hidden, and one minute later it is due.
  clock_.advance(absl::Minutes(89));
  server_->Tick();
  EXPECT_EQ(page("INBOX"), Json::array());
  clock_.advance(absl::Minutes(1));
  server_->Tick();
  Json back = page("INBOX");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0]["flags"], Json::array()) << "a message that comes back is unread";
  EXPECT_EQ(body(get("/api/reminders", me_.token))["reminders"], Json::array());
}

TEST_F(ActionsTest, ReminderOnArchivedMessageBringsItBackToInbox) {
  std::string a = deliver(me_.email, "Later");
  post("/api/messages/move", Json{{"message_ids", {a}}, {"destination", "Archive"}}, me_.token);
  post("/api/messages/remind", Json{{"message_ids", {a}}, {"remind_at", "2026-03-02T10:00:00Z"}}, me_.token);
  // Unlike a message in the inbox, an archived one stays listed while its reminder is pending.
  EXPECT_EQ(page("Archive").size(), 1u);
  clock_.advance(absl::Hours(2));
  server_->Tick();
  EXPECT_EQ(page("Archive"), Json::array());
  EXPECT_EQ(page("INBOX").size(), 1u);
}

TEST_F(ActionsTest, CancelledReminderReturnsTheMessageAtOnce) {
  std::string a = deliver(me_.email, "Later");
  post("/api/messages/remind", Json{{"message_ids", {a}}, {"remind_at", "2026-03-03T10:00:00Z"}}, me_.token);
  std::string id = body(get("/api/reminders", me_.token))["reminders"][0]["id"];
  Session bob = signUp("bob");
  EXPECT_EQ(del("/api/reminders/" + id, bob.token)->status, 404);
  // Bob's refused attempt must not have brought the message back.
  EXPECT_EQ(page("INBOX"), Json::array());
  EXPECT_EQ(del("/api/reminders/" + id, me_.token)->status, 200);
  // The reminder was for the next day and neither the clock nor Tick was used, so the cancellation
  // alone returned the message.
  EXPECT_EQ(page("INBOX").size(), 1u);
  // The reminder is gone after the first cancellation, so a second one finds nothing.
  EXPECT_EQ(del("/api/reminders/" + id, me_.token)->status, 404);
}

}  // namespace
}  // namespace zem::devserver::testing
