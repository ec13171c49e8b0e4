/*
 * Drives the development server over HTTP as a client would and checks admin mail delivery, its
 * refusals and two general error answers. The tests sign up a user through the fixture, post JSON,
 * then compare the status with the stored message or the error text. Delivery is authorised by the
 * X-Admin-Token header, whereas the mailbox and compose requests carry a user's token.
 */
#include "devserver/test_fixture.h"

namespace zem::devserver::testing {
namespace {

class AdminTest : public DevServerTest {
 protected:
  // An empty token leaves the header out altogether, so the tests can tell a missing token from a
  // wrong one.
  httplib::Result deliverAs(const std::string& token, const Json& b) {
    httplib::Headers h;
    if (!token.empty()) h.emplace("X-Admin-Token", token);
    return client_->Post("/admin/deliver", h, b.dump(), "application/json");
  }
};

TEST_F(AdminTest, DeliverPutsMailIntoTheUsersInbox) {
  Session me = signUp("mara");
  // The recipient is in upper case on purpose: delivery has to find the user whatever the case of
  // the address.
  auto r = deliverAs(server_->AdminToken(), Json{{"to", "MARA@zem.example"},
                                                 {"from", "Lena <lena@northwind.example>"},
                                                 {"subject", "Ping"},
                                                 {"body_text", "Are you there?"},
                                                 {"body_html", "<p>Are you there?</p>"}});
  Json j = body(r);
  ASSERT_EQ(r->status, 200) << r->body;
  std::string id = j["id"];
  Json m = body(get("/api/mailboxes/INBOX/messages/" + id, me.token));
  EXPECT_EQ(m["from"], "Lena <lena@northwind.example>");
  EXPECT_EQ(m["body_html"], "<p>Are you there?</p>");
  EXPECT_EQ(m["flags"], Json::array());
}

TEST_F(AdminTest, Refusals) {
  signUp("mara");
  Json ok = {{"to", "mara@zem.example"}, {"from", "x@y.example"}, {"subject", "s"}, {"body_text", "b"}};
  EXPECT_EQ(refusal(deliverAs("", ok), 401), "invalid admin token");
  EXPECT_EQ(refusal(deliverAs(server_->AdminToken() + "x", ok), 401), "invalid admin token");
  Json stranger = ok;
  stranger["to"] = "nobody@zem.example";
  EXPECT_EQ(refusal(deliverAs(server_->AdminToken(), stranger), 404), "no local user nobody@zem.example");
  EXPECT_EQ(refusal(deliverAs(server_->AdminToken(), Json{{"subject", "s"}}), 400), "\"to\" is required");
  EXPECT_EQ(server_->AdminToken().size(), 48u);
}

TEST_F(AdminTest, OversizedBodyIs413) {
  Session me = signUp("mara");
  // 36 MiB of the letter a is not JSON either, so the 413 must come from the size and not from
  // parsing.
  std::string big(36u * 1024 * 1024, 'a');
  auto r = client_->Post("/api/compose", {{"Authorization", "Bearer " + me.token}}, big, "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 413);
}

TEST_F(AdminTest, UnknownPathsAre404WithAnErrorBody) {
  Session me = signUp("mara");
  EXPECT_EQ(refusal(get("/api/nothing-here", me.token), 404), "not found");
}

}  // namespace
}  // namespace zem::devserver::testing
