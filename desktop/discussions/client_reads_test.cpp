/*
 * Runs the inbox read that the comment watcher uses against a test server and checks both the
 * request it sends and how it treats failures. Each case moves the fixture's client into a shared
 * pointer, because DiscussionFetchFor takes shared ownership, and then calls the returned function
 * with a fresh context.
 */
#include "discussions/client_reads.h"

#include <gtest/gtest.h>

#include "core/client/client_test_support.h"

namespace zem::discussions {
namespace {

TEST(ClientReadsTest, TheInboxListAsksForTwentyInboxDiscussions) {
  testing::ClientFixture f;
  f.server.on("GET", "/api/discussions",
              testing::Reply::Json(200, R"({"discussions":[{"id":"d1","subject":"S","is_owner":false,
                "owner":{"id":"u","email":"a@x"},"in_inbox":true,"unread":true,"comment_count":1,
                "last_comment_at":"t"}]})"));
  std::shared_ptr<client::Client> c = std::move(f.client);
  auto list = DiscussionFetchFor(c)(Context());
  ASSERT_TRUE(list.ok()) << list.error().text();
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(list->at(0).ID, "d1");
  EXPECT_EQ(f.server.last().params,
            (std::multimap<std::string, std::string>{{"inbox", "true"}, {"limit", "20"}}));
}

TEST(ClientReadsTest, ARefusedListReadsAsEmptyAndOtherFailuresPassOn) {
  struct Case {
    int status;
    bool ok;
  };
  // A 403 must come back as a successful empty list, while a 500 must stay an error.
  for (const Case& c : {Case{403, true}, Case{500, false}}) {
    testing::ClientFixture f;
    f.server.on("GET", "/api/discussions", testing::Reply::Json(c.status, R"({"error":"no"})"));
    std::shared_ptr<client::Client> client = std::move(f.client);
    auto list = DiscussionFetchFor(client)(Context());
    ASSERT_EQ(list.ok(), c.ok) << c.status;
    if (c.ok) {
      EXPECT_TRUE(list->empty());
    }
  }
}

}  // namespace
}  // namespace zem::discussions
