#include "notify/inbox_fetch.h"

#include <atomic>
#include <functional>

#include <gtest/gtest.h>

#include "core/client/client_test_support.h"
#include "core/common/thread_scheduler.h"
#include "notify/mail_subject.h"
#include "platform/fake/fake_badge.h"
#include "platform/fake/fake_notifier.h"

namespace zem::notify {
namespace {

TEST(InboxFetchTest, ReadsTheFirstTwentyFiveOfTheInboxWithoutRelated) {
  testing::ClientFixture f;
  f.server.on("GET", "/api/mailboxes/INBOX/messages",
              testing::Reply::Json(200, R"({"messages":[{"id":"m1","uid":1,"flags":[]}],"count":1})"));
  std::shared_ptr<client::Client> c = std::move(f.client);
  auto page = InboxFetchFor(c)(Context());
  ASSERT_TRUE(page.ok()) << page.error().text();
  ASSERT_EQ(page->size(), 1u);
  EXPECT_EQ(page->at(0).ID, "m1");
  auto req = f.server.last();
  EXPECT_EQ(req.params, (std::multimap<std::string, std::string>{{"limit", "25"}, {"offset", "0"}}));
}

TEST(InboxFetchTest, AFailureIsPassedOn) {
  testing::ClientFixture f;
  f.server.on("GET", "/api/mailboxes/INBOX/messages", testing::Reply::Json(500, R"({"error":"boom"})"));
  std::shared_ptr<client::Client> c = std::move(f.client);
  auto page = InboxFetchFor(c)(Context());
  ASSERT_FALSE(page.ok());
  EXPECT_EQ(page.error().kind, ErrorKind::Status);
}

// The whole road on real timers: events reach the watcher, it reads the inbox over the client and
// announces the new message once.
TEST(InboxFetchTest, TheWatcherOnRealTimersAnnouncesNewMailOnce) {
  testing::ClientFixture f;
  std::atomic<int> reads{0};
  f.server.on("GET", "/api/mailboxes/INBOX/messages", [&](const testing::RecordedRequest&) {
    // The first read learns an empty inbox; every later one finds one new message.
    if (reads++ == 0) return testing::Reply::Json(200, R"({"messages":[]})");
    return testing::Reply::Json(
        200,
        R"({"messages":[{"id":"m1","uid":1,"from":"Ann Lee <ann@example.com>","subject":"Hi","flags":[]}]})");
  });
  std::shared_ptr<client::Client> c = std::move(f.client);
  auto notifier = std::make_shared<platform::FakeNotifier>();
  auto slot = std::make_shared<NotifierSlot>();
  slot->Set(notifier);
  auto dock = std::make_shared<platform::FakeBadge>();
  auto scheduler = std::make_shared<ThreadScheduler>();
  Context session = Context().WithCancel();

  WatcherHooks hooks;
  hooks.ownAddress = [] { return std::string("me@example.com"); };
  hooks.notifier = slot;
  hooks.scheduler = scheduler;
  hooks.delay = absl::Milliseconds(5);
  Watcher watcher(session, {"acc-1", "me@example.com", "", f.server.url()},
                  MailSubject(InboxFetchFor(c), std::make_shared<DockBadge>(dock)), hooks);

  watcher.schedule();
  ASSERT_TRUE(testing::Eventually([&] { return watcher.state().primed(); }));
  watcher.schedule();
  ASSERT_TRUE(testing::Eventually([&] { return dock->Shown() == "1"; }));
  watcher.schedule();
  ASSERT_TRUE(testing::Eventually([&] { return reads.load() >= 3; }));
  session.Cancel();
  scheduler.reset();

  auto sent = notifier->Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].title, "Ann Lee");
  EXPECT_EQ(sent[0].body, "Hi");
  EXPECT_EQ(dock->Shown(), "1");
}

}  // namespace
}  // namespace zem::notify
