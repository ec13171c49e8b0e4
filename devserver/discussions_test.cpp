/*
 * Exercises discussions on mail threads over HTTP: who can see one, what owners and other members
 * may do, and how reading, commenting and marking done change the lists. Every test starts from
 * the same people, three colleagues, one person from another organisation and one without any,
 * plus a thread of two messages in mara's mail. start opens a discussion on that thread as mara,
 * and the tests then act with the other tokens and compare statuses and bodies.
 */
#include "devserver/test_fixture.h"

namespace zem::devserver::testing {
namespace {

class DiscussionsTest : public DevServerTest {
 protected:
  void SetUp() override {
    DevServerTest::SetUp();
    // These three share the default organisation. The empty name further down leaves lone without
    // one, which the 403 checks rely on.
    mara_ = signUp("mara");
    theo_ = signUp("theo");
    ines_ = signUp("ines");
    outsider_ = signUp("olga", "Other Org");
    loner_ = signUp("lone", "");
    seedThread();
  }

  // Needs mara_ signed up first, as it uses her address and token. The delivered message and her
  // answer to its sender share a subject, so together they form one thread. The attachment is sent
  // as Base64 and read back as "hi" in the first test.
  void seedThread() {
    message_ = deliver(mara_.email, "Re: Budget", "Lena <lena@northwind.example>", "Numbers inside");
    reply_ = body(post("/api/compose",
                       Json{{"to", "lena@northwind.example"},
                            {"subject", "Re: Budget"},
                            {"body", "ok"},
                            {"attachments", Json::array({{{"filename", "n.txt"}, {"content", "aGk="}}})}},
                       mara_.token))["message_id"];
  }

  // Opens the discussion as mara, who thereby becomes its owner. The status check does not stop
  // the test, so after a refusal the callers receive the error body instead.
  Json start(const std::vector<std::string>& mentions) {
    auto r = post("/api/discussions",
                  Json{{"message_id", message_}, {"body", "Thoughts?"}, {"mentions", mentions}}, mara_.token);
    Json j = body(r);
    EXPECT_EQ(r->status, 200) << r->body;
    return j;
  }

  Session mara_, theo_, ines_, outsider_, loner_;
  std::string message_, reply_;
};

TEST_F(DiscussionsTest, StartWithMentionsMakesMembersWhoSeeTheThread) {
  Json d = start({theo_.id});
  // The reply prefix is dropped from the subject: "Re: Budget" becomes "Budget", the same text the
  // thread request below asks for.
  EXPECT_EQ(d["subject"], "Budget");
  EXPECT_EQ(d["is_owner"], true);
  EXPECT_EQ(d["owner"]["email"], "mara@zem.example");
  // The owner counts as a member too, so one mention makes two.
  EXPECT_EQ(d["members"].size(), 2u);
  ASSERT_EQ(d["comments"].size(), 1u);
  EXPECT_EQ(d["comments"][0]["mentions"], Json::array({theo_.id}));
  EXPECT_EQ(d["comments"][0]["created_at"], "2026-03-02T09:00:00Z");
  ASSERT_EQ(d["messages"].size(), 2u);
  std::string id = d["id"];

  // Theo sees it, unread, and reads the owner's messages and attachments through it.
  Json list = body(get("/api/discussions?limit=20&inbox=true", theo_.token))["discussions"];
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["unread"], true);
  EXPECT_EQ(list[0]["is_owner"], false);
  EXPECT_EQ(list[0]["comment_count"], 1);
  EXPECT_EQ(list[0]["latest_comment"]["body"], "Thoughts?");
  Json m = body(get("/api/discussions/" + id + "/messages/" + message_, theo_.token));
  EXPECT_EQ(m["body_text"], "Numbers inside");
  EXPECT_EQ(get("/api/discussions/" + id + "/messages/" + reply_ + "/attachments/0", theo_.token)->body,
            "hi");
  // Listing the discussion and reading a message or an attachment through it leave it unread;
  // fetching the discussion itself clears the mark. The order of these calls therefore matters.
  EXPECT_EQ(body(get("/api/discussions?limit=20&inbox=true", theo_.token))["discussions"][0]["unread"], true);
  body(get("/api/discussions/" + id, theo_.token));
  EXPECT_EQ(body(get("/api/discussions?limit=20&inbox=true", theo_.token))["discussions"][0]["unread"],
            false);

  // Another of mara's messages is not visible through the discussion.
  std::string other = deliver(mara_.email, "Private", "x@y.example", "secret");
  // This message has another subject and is outside the thread, so membership does not open it,
  // although it belongs to the same owner.
  EXPECT_EQ(get("/api/discussions/" + id + "/messages/" + other, theo_.token)->status, 404);
  // Non-members see nothing.
  EXPECT_EQ(get("/api/discussions/" + id, ines_.token)->status, 404);
  // ines has an organisation, so she gets an empty list, where someone without one gets 403.
  EXPECT_EQ(body(get("/api/discussions?limit=20", ines_.token))["discussions"], Json::array());
  // The owner's thread lists it.
  Json t = body(get("/api/mailboxes/INBOX/thread?subject=Budget", mara_.token));
  ASSERT_EQ(t["discussions"].size(), 1u);
  EXPECT_EQ(t["discussions"][0]["comment_count"], 1);
}

TEST_F(DiscussionsTest, CommentsEditsAndDeletes) {
  std::string id = start({theo_.id})["id"];
  // theo is a member but not the owner, and may still comment and bring in a colleague. Comments
  // come oldest first, so his is at index 1.
  auto r = post("/api/discussions/" + id + "/comments", Json{{"body", "Ask @ines"}, {"mentions", {ines_.id}}},
                theo_.token);
  Json d = body(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(d["comments"].size(), 2u);
  EXPECT_EQ(d["members"].size(), 3u) << "a mention adds the colleague";
  std::string comment = d["comments"][1]["id"];
  // A body of blanks alone counts as empty.
  EXPECT_EQ(refusal(post("/api/discussions/" + id + "/comments",
                         Json{{"body", "  "}, {"mentions", Json::array()}}, theo_.token),
                    400),
            "a comment cannot be empty");
  // olga has an account, but in another organisation, so her id is refused as if nobody had it.
  EXPECT_EQ(refusal(post("/api/discussions/" + id + "/comments",
                         Json{{"body", "hi"}, {"mentions", {outsider_.id}}}, theo_.token),
                    400),
            "unknown person " + outsider_.id + " in mentions");

  // Moves the clock from 09:00 to 09:03, so that edited_at cannot be mistaken for the creation
  // time.
  clock_.advance(absl::Minutes(3));
  // Owning the discussion gives mara no right over theo's comment: both her edit and her delete
  // are refused, while his succeed.
  EXPECT_EQ(client_
                ->Patch(("/api/discussions/" + id + "/comments/" + comment).c_str(),
                        {{"Authorization", "Bearer " + mara_.token}},
                        Json{{"body", "edit"}, {"mentions", Json::array()}}.dump(), "application/json")
                ->status,
            403);
  auto e = client_->Patch(("/api/discussions/" + id + "/comments/" + comment).c_str(),
                          {{"Authorization", "Bearer " + theo_.token}},
                          Json{{"body", "Ask Ines"}, {"mentions", Json::array()}}.dump(), "application/json");
  Json edited = body(e);
  ASSERT_EQ(e->status, 200) << e->body;
  EXPECT_EQ(edited["comments"][1]["body"], "Ask Ines");
  EXPECT_EQ(edited["comments"][1]["edited_at"], "2026-03-02T09:03:00Z");

  EXPECT_EQ(del("/api/discussions/" + id + "/comments/" + comment, mara_.token)->status, 403);
  EXPECT_EQ(del("/api/discussions/" + id + "/comments/" + comment, theo_.token)->status, 200);
  EXPECT_EQ(body(get("/api/discussions/" + id, mara_.token))["comments"].size(), 1u);
  // Deleting the same comment again gives 404, not a second success.
  EXPECT_EQ(del("/api/discussions/" + id + "/comments/" + comment, theo_.token)->status, 404);
}

TEST_F(DiscussionsTest, DoneLeaveAndRemove) {
  std::string id = start({theo_.id, ines_.id})["id"];
  EXPECT_EQ(post("/api/discussions/" + id + "/done", Json{{"done", true}}, theo_.token)->status, 200);
  EXPECT_EQ(body(get("/api/discussions?limit=20&inbox=true", theo_.token))["discussions"], Json::array());
  // Done takes the discussion out of the inbox list only; the full list still has it, with
  // in_inbox false.
  EXPECT_EQ(body(get("/api/discussions?limit=20", theo_.token))["discussions"][0]["in_inbox"], false);
  // The value must be a JSON boolean; a text such as "yes" is refused rather than read as true.
  EXPECT_EQ(post("/api/discussions/" + id + "/done", Json{{"done", "yes"}}, theo_.token)->status, 400);
  // A new comment brings it back.
  post("/api/discussions/" + id + "/comments", Json{{"body", "ping"}, {"mentions", Json::array()}},
       mara_.token);
  EXPECT_EQ(body(get("/api/discussions?limit=20&inbox=true", theo_.token))["discussions"].size(), 1u);

  // Removal depends on who asks: a member may take out only himself, and the owner may take out
  // others but not herself. theo's refused attempt has to come before he leaves, because
  // afterwards the discussion is 404 to him.
  EXPECT_EQ(refusal(del("/api/discussions/" + id + "/members/" + ines_.id, theo_.token), 403),
            "only the owner can remove other members");
  EXPECT_EQ(del("/api/discussions/" + id + "/members/" + theo_.id, theo_.token)->status, 200);
  EXPECT_EQ(get("/api/discussions/" + id, theo_.token)->status, 404);
  EXPECT_EQ(del("/api/discussions/" + id + "/members/" + ines_.id, mara_.token)->status, 200);
  EXPECT_EQ(refusal(del("/api/discussions/" + id + "/members/" + mara_.id, mara_.token), 400),
            "the owner cannot leave or be removed from the discussion");
}

TEST_F(DiscussionsTest, DirectoryAndListNeedAnOrganisation) {
  // Each member sees the whole organisation, themselves included, and no one from another.
  for (const Session* viewer : {&mara_, &theo_}) {
    Json entries = body(get("/api/org/directory", viewer->token))["entries"];
    std::vector<std::string> emails;
    for (const auto& e : entries) emails.push_back(e["email"]);
    // Comparing the exact list checks the order by address as well as the absence of olga and
    // lone.
    EXPECT_EQ(emails, (std::vector<std::string>{"ines@zem.example", "mara@zem.example", "theo@zem.example"}))
        << viewer->email;
  }
  EXPECT_EQ(get("/api/org/directory", loner_.token)->status, 403);
  EXPECT_EQ(get("/api/discussions?limit=20&inbox=true", loner_.token)->status, 403);
  // lone owns this message, so the 403 comes from having no organisation. In the last request theo
  // has the organisation but not the message, and gets 404.
  std::string theirs = deliver(loner_.email, "Topic");
  EXPECT_EQ(post("/api/discussions", Json{{"message_id", theirs}, {"body", "x"}, {"mentions", Json::array()}},
                 loner_.token)
                ->status,
            403);
  // Starting on someone else's message.
  EXPECT_EQ(post("/api/discussions",
                 Json{{"message_id", message_}, {"body", "x"}, {"mentions", Json::array()}}, theo_.token)
                ->status,
            404);
}

}  // namespace
}  // namespace zem::devserver::testing
