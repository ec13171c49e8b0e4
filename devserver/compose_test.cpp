/*
 * Exercises the compose endpoint of the dev server over HTTP: delivery to local mailboxes,
 * refusals, scheduled sends and idempotency keys. Each test signs up mara and bob, posts mail and
 * then reads the outcome back through the mailbox and scheduled-send endpoints, so it checks what
 * a client sees rather than the tables behind it. To deliver scheduled mail, a test advances the
 * shared clock and then calls Tick. The fixed send times rest on that clock starting at 09:00 UTC
 * on the day they name.
 */
#include "devserver/test_fixture.h"

namespace zem::devserver::testing {
namespace {

class ComposeTest : public DevServerTest {
 protected:
  // Set before any SetUp code runs, so that the tokens from signUp outlive the jumps of one or two
  // hours in the tests below.
  ComposeTest() { token_ttl_ = absl::Hours(24); }
  void SetUp() override {
    DevServerTest::SetUp();
    me_ = signUp("mara");
    bob_ = signUp("bob");
  }
  // Reads one page of up to 50 messages, more than any test here delivers, so its size counts the
  // whole inbox.
  Json inbox(const Session& s) {
    return body(get("/api/mailboxes/INBOX/messages?limit=50&offset=0", s.token))["messages"];
  }
  Session me_, bob_;
};

TEST_F(ComposeTest, DeliversToLocalRecipientsAndTheSendersSent) {
  // The upper-case address must still reach bob, and the address outside this server must not make
  // the request fail. The attachment text AAEC decodes to the bytes 0, 1 and 2.
  auto r = post("/api/compose",
                Json{{"to", "Bob <BOB@zem.example>, far@away.example"},
                     {"cc", ""},
                     {"bcc", "mara@zem.example"},
                     {"subject", "Plan"},
                     {"body", "Draft attached"},
                     {"in_reply_to", "<abc@x>"},
                     {"attachments", Json::array({{{"filename", "a.bin"},
                                                   {"content_type", "application/octet-stream"},
                                                   {"content", "AAEC"}}})}},
                me_.token);
  Json j = body(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(j["status"], "sent");
  EXPECT_TRUE(j["scheduled"].is_null());
  Json sent = body(get("/api/mailboxes/Sent/messages", me_.token))["messages"];
  ASSERT_EQ(sent.size(), 1u);
  // The response's message_id is the id of the Sent row. The message_id field of a listing is
  // checked separately below: it has to be the same in the sender's and the recipient's copy.
  EXPECT_EQ(sent[0]["id"], j["message_id"]);
  EXPECT_EQ(sent[0]["flags"], Json::array({"\\Seen"}));

  Json bobs = inbox(bob_);
  ASSERT_EQ(bobs.size(), 1u);
  EXPECT_EQ(bobs[0]["subject"], "Plan");
  EXPECT_EQ(bobs[0]["has_attachments"], true);
  EXPECT_EQ(bobs[0]["message_id"], sent[0]["message_id"]);
  std::string id = bobs[0]["id"];
  auto a = get("/api/mailboxes/INBOX/messages/" + id + "/attachments/0", bob_.token);
  // The length is given because the content starts with a zero byte; built from the literal alone,
  // the string would be empty.
  EXPECT_EQ(a->body, std::string("\x00\x01\x02", 3));
  // The blind copy reached its recipient but is not shown to the others.
  EXPECT_EQ(inbox(me_).size(), 1u);
  Json full = body(get("/api/mailboxes/INBOX/messages/" + id, bob_.token));
  // Looks for the key itself, so even an empty bcc field would fail.
  EXPECT_FALSE(full.contains("bcc"));
}

TEST_F(ComposeTest, BadRequestsStoreNothing) {
  struct Case {
    Json body;
    std::string error;
  };
  // The attachment and send_at cases name a valid recipient, so a server that delivered before
  // checking everything would show up in bob's inbox after the loop.
  for (const Case& c : std::vector<Case>{
           {{{"to", ""}, {"subject", "x"}, {"body", "y"}}, "add at least one recipient"},
           {{{"to", "not an address"}, {"body", "y"}}, "add at least one recipient"},
           {{{"to", "bob@zem.example"},
             {"attachments", Json::array({{{"filename", "a"}, {"content", "!!"}}})}},
            "attachment a is not valid Base64"},
           {{{"to", "bob@zem.example"},
             {"attachments", Json::array({{{"filename", "../a"}, {"content", ""}}})}},
            "an attachment needs a plain file name"},
           {{{"to", "bob@zem.example"}, {"send_at", "soon"}}, "\"send_at\" must be an RFC 3339 time"},
           {{{"to", 7}}, "\"to\" must be a string"},
       }) {
    EXPECT_EQ(refusal(post("/api/compose", c.body, me_.token), 400), c.error) << c.body.dump();
  }
  // The cases share one server, so a single look at the end covers them all. A list missing from
  // the answer would read as null and differ from the empty array.
  EXPECT_EQ(inbox(bob_), Json::array());
  EXPECT_EQ(body(get("/api/mailboxes/Sent/messages", me_.token))["messages"], Json::array());
  EXPECT_EQ(body(get("/api/scheduled-sends", me_.token))["scheduled"], Json::array());
}

TEST_F(ComposeTest, ScheduledSendGoesOutAtItsTime) {
  auto r = post("/api/compose",
                Json{{"to", "bob@zem.example"},
                     {"subject", "Later"},
                     {"body", "b"},
                     {"send_at", "2026-03-02T10:00:00Z"}},
                me_.token);
  Json j = body(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(j["status"], "scheduled");
  EXPECT_EQ(j["scheduled"]["status"], "pending");
  EXPECT_EQ(j["scheduled"]["send_at"], "2026-03-02T10:00:00Z");
  EXPECT_EQ(j["scheduled"]["to"], "bob@zem.example");
  std::string id = j["scheduled"]["id"];

  // 59 minutes make it 09:59, one minute early. The next step lands on 10:00 exactly, so a mail
  // counts as due at its time and not only after it.
  clock_.advance(absl::Minutes(59));
  server_->Tick();
  EXPECT_EQ(inbox(bob_), Json::array());
  clock_.advance(absl::Minutes(1));
  server_->Tick();
  EXPECT_EQ(inbox(bob_).size(), 1u);
  // A sent entry stays in the list, and trying to cancel it is a conflict, not a missing resource.
  Json list = body(get("/api/scheduled-sends", me_.token))["scheduled"];
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["status"], "sent");
  EXPECT_EQ(refusal(del("/api/scheduled-sends/" + id, me_.token), 409), "the scheduled send is already sent");
}

TEST_F(ComposeTest, CancelledScheduledSendNeverGoesOut) {
  Json j = body(post(
      "/api/compose",
      Json{{"to", "bob@zem.example"}, {"subject", "Later"}, {"send_at", "2026-03-02T10:00:00Z"}}, me_.token));
  std::string id = j["scheduled"]["id"];
  // Bob tries first, while the send is still pending. He gets 404 rather than an answer that would
  // confirm the id, and the 200 for mara shows that his attempt removed nothing.
  EXPECT_EQ(del("/api/scheduled-sends/" + id, bob_.token)->status, 404);
  EXPECT_EQ(del("/api/scheduled-sends/" + id, me_.token)->status, 200);
  // At 11:00 the send would be an hour overdue, so the empty inbox is due to the cancellation.
  clock_.advance(absl::Hours(2));
  server_->Tick();
  EXPECT_EQ(inbox(bob_), Json::array());
  EXPECT_EQ(body(get("/api/scheduled-sends", me_.token))["scheduled"][0]["status"], "cancelled");
}

TEST_F(ComposeTest, ARepeatedIdempotencyKeyGetsTheFirstAnswerAndStoresNothingTwice) {
  // Builds the headers by hand to add the key; an empty key leaves the header out altogether.
  auto sendWith = [&](const Session& from, const std::string& key, const Json& mail) {
    httplib::Headers headers{{"Authorization", "Bearer " + from.token}};
    if (!key.empty()) headers.emplace("Idempotency-Key", key);
    return client_->Post("/api/compose", headers, mail.dump(), "application/json");
  };
  auto sentCount = [&](const Session& s) {
    return body(get("/api/mailboxes/Sent/messages", s.token))["messages"].size();
  };
  const Json mail{{"to", "bob@zem.example"}, {"subject", "Once"}, {"body", "b"}};

  auto first = sendWith(me_, "k-1", mail);
  ASSERT_EQ(first->status, 200) << first->body;
  auto again = sendWith(me_, "k-1", mail);
  ASSERT_EQ(again->status, 200) << again->body;
  // The whole body is repeated, message_id included, so a client that lost the first answer can
  // work with the second.
  EXPECT_EQ(again->body, first->body);
  EXPECT_EQ(sentCount(me_), 1u);
  EXPECT_EQ(inbox(bob_).size(), 1u);

  // The same key with another message cannot be a repeat; another user's key is their own.
  EXPECT_EQ(refusal(sendWith(me_, "k-1", Json{{"to", "bob@zem.example"}, {"body", "other"}}), 422),
            "the idempotency key was already used for another message");
  EXPECT_EQ(sendWith(bob_, "k-1", Json{{"to", "mara@zem.example"}, {"body", "hi"}})->status, 200);
  EXPECT_EQ(sentCount(bob_), 1u);
  // A refused request leaves its key free; without a key every request is its own.
  EXPECT_EQ(sendWith(me_, "k-2", Json{{"to", ""}, {"body", "x"}})->status, 400);
  EXPECT_EQ(sendWith(me_, "k-2", mail)->status, 200);
  EXPECT_EQ(sendWith(me_, "", mail)->status, 200);
  // The three are the first k-1, the accepted k-2 and the one without a key; the repeat, the 422
  // and the 400 added nothing.
  EXPECT_EQ(sentCount(me_), 3u);

  // A scheduled send is scheduled once.
  Json later = mail;
  later["send_at"] = "2026-03-02T10:00:00Z";
  auto scheduled = sendWith(me_, "k-3", later);
  EXPECT_EQ(sendWith(me_, "k-3", later)->body, scheduled->body);
  EXPECT_EQ(body(get("/api/scheduled-sends", me_.token))["scheduled"].size(), 1u);

  // Keys are kept for a day; the access token is long gone by then.
  clock_.advance(absl::Hours(25));
  me_ = signIn(me_.email, "pw-mara");
  EXPECT_EQ(sendWith(me_, "k-1", mail)->status, 200);
  // Three from before plus this one. The scheduled mail is due by now, but no Tick has run, so it
  // is not among them.
  EXPECT_EQ(sentCount(me_), 4u);
}

// A time the client chose keeps its fraction of a second, whatever its offset.
TEST_F(ComposeTest, ScheduledSendKeepsTheFractionOfItsTime) {
  struct Case {
    std::string sent, listed;
  };
  // The offset is folded into UTC: 07:00:00.5 at +01:00 is 06:00:00.5Z, and 05:59:59.999 at -00:30
  // is 06:29:59.999Z. A whole second is listed without a fraction.
  for (const Case& c : std::vector<Case>{{"2030-01-03T07:00:00.5+01:00", "2030-01-03T06:00:00.5Z"},
                                         {"2030-01-03T06:00:00.123456789Z", "2030-01-03T06:00:00.123456789Z"},
                                         {"2030-01-03T06:00:01Z", "2030-01-03T06:00:01Z"},
                                         {"2030-01-03T05:59:59.999-00:30", "2030-01-03T06:29:59.999Z"}}) {
    Json j = body(post("/api/compose",
                       Json{{"to", "bob@zem.example"}, {"subject", c.sent}, {"send_at", c.sent}}, me_.token));
    EXPECT_EQ(j["scheduled"]["send_at"], c.listed) << c.sent;
  }
  std::vector<std::string> listed;
  // Kept in a named variable because the loop walks a reference into it; a temporary could be
  // destroyed before the first pass.
  const Json scheduled = body(get("/api/scheduled-sends", me_.token));
  for (const auto& s : scheduled["scheduled"]) listed.push_back(s["send_at"]);
  // In order of time, not of posting: the .123456789 case was posted second but comes first.
  EXPECT_EQ(listed, (std::vector<std::string>{"2030-01-03T06:00:00.123456789Z", "2030-01-03T06:00:00.5Z",
                                              "2030-01-03T06:00:01Z", "2030-01-03T06:29:59.999Z"}));
}

TEST_F(ComposeTest, SendTimeInThePastSendsAtOnce) {
  // 08:00 is an hour behind the clock, so the mail goes out within the request and needs no Tick.
  Json j = body(post("/api/compose",
                     Json{{"to", "bob@zem.example"}, {"subject", "Now"}, {"send_at", "2026-03-02T08:00:00Z"}},
                     me_.token));
  EXPECT_EQ(j["status"], "sent");
  EXPECT_EQ(inbox(bob_).size(), 1u);
}

}  // namespace
}  // namespace zem::devserver::testing
