/*
 * Runs the fetch against a scripted server and checks the request it makes and how success and
 * failure come back.
 */
#include "notify/inbox_fetch.h"

#include <gtest/gtest.h>

#include "core/client/client_test_support.h"

namespace zem::notify {
namespace {

TEST(InboxFetchTest, ReadsTheFirstTwentyFiveOfTheInboxWithoutRelated) {
  testing::ClientFixture f;
  f.server.on("GET", "/api/mailboxes/INBOX/messages",
              testing::Reply::Json(200, R"({"messages":[{"id":"m1","uid":1,"flags":[]}],"count":1})"));
  // The fetch needs a shared client, so ownership leaves the fixture here.
  std::shared_ptr<client::Client> c = std::move(f.client);
  auto page = InboxFetchFor(c)(Context());
  ASSERT_TRUE(page.ok()) << page.error().text();
  ASSERT_EQ(page->size(), 1u);
  EXPECT_EQ(page->at(0).ID, "m1");
  auto req = f.server.last();
  // Comparing the whole map also shows that the empty peer argument adds no parameter of its own.
  EXPECT_EQ(req.params, (std::multimap<std::string, std::string>{{"limit", "25"}, {"offset", "0"}}));
}

TEST(InboxFetchTest, AFailureIsPassedOn) {
  testing::ClientFixture f;
  f.server.on("GET", "/api/mailboxes/INBOX/messages", testing::Reply::Json(500, R"({"error":"boom"})"));
  std::shared_ptr<client::Client> c = std::move(f.client);
  auto page = InboxFetchFor(c)(Context());
  ASSERT_FALSE(page.ok());
  // The 500 reply becomes a Status error in the client, and the fetch keeps its kind.
  EXPECT_EQ(page.error().kind, ErrorKind::Status);
}

}  // namespace
}  // namespace zem::notify
