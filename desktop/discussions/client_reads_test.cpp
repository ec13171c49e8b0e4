#include "discussions/client_reads.h"

#include <atomic>
#include <functional>

#include <gtest/gtest.h>

#include "core/client/client_test_support.h"
#include "core/common/thread_scheduler.h"
#include "platform/fake/fake_notifier.h"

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

// The whole road on real timers: a settled burst of updates reads the list over the client, and a
// colleague's new comment is announced once.
TEST(ClientReadsTest, TheWatcherOnRealTimersAnnouncesACommentOnce) {
  testing::ClientFixture f;
  std::atomic<int> reads{0};
  f.server.on("GET", "/api/discussions", [&](const testing::RecordedRequest&) {
    std::string stamp = reads++ == 0 ? "2026-03-02T09:00:00Z" : "2026-03-02T09:05:00Z";
    return testing::Reply::Json(
        200, R"({"discussions":[{"id":"d1","subject":"Budget","is_owner":false,
      "owner":{"id":"u","email":"ann@example.com"},"in_inbox":true,"unread":true,"comment_count":2,
      "last_comment_at":")" +
                 stamp + R"(","latest_comment":{"body":"Agreed","created_at":")" + stamp +
                 R"(","author":{"id":"u","email":"ann@example.com","display_name":"Ann Lee"}}}]})");
  });
  std::shared_ptr<client::Client> c = std::move(f.client);
  auto notifier = std::make_shared<platform::FakeNotifier>();
  auto slot = std::make_shared<notify::NotifierSlot>();
  slot->Set(notifier);
  auto scheduler = std::make_shared<ThreadScheduler>();
  Context session = Context().WithCancel();

  notify::WatcherHooks hooks;
  hooks.ownAddress = [] { return std::string("me@example.com"); };
  hooks.notifier = slot;
  hooks.scheduler = scheduler;
  hooks.delay = absl::Milliseconds(5);
  notify::Watcher watcher(session, {"acc-1", "me@example.com", "", f.server.url()},
                          DiscussionSubject(DiscussionFetchFor(c)), hooks);

  watcher.schedule();
  ASSERT_TRUE(testing::Eventually([&] { return watcher.state().primed(); }));
  watcher.schedule();
  ASSERT_TRUE(testing::Eventually([&] { return notifier->Sent().size() == 1; }));
  watcher.schedule();
  ASSERT_TRUE(testing::Eventually([&] { return reads.load() >= 3; }));
  session.Cancel();
  scheduler.reset();

  auto sent = notifier->Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].title, "Ann Lee");
  EXPECT_EQ(sent[0].body, "Budget\nAgreed");
  EXPECT_EQ(sent[0].data.at("discussion"), "d1");
}

}  // namespace
}  // namespace zem::discussions
