/*
 * Runs startNotifications against a fake notifier and checks the slot, the click handler and the
 * logged lines for success, a failed start, a refusal and an ended context.
 */
#include "notify/start_notifications.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fake/fake_notifier.h"

namespace zem::notify {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct StartFixture : ::testing::Test {
  std::shared_ptr<platform::FakeNotifier> notifier = std::make_shared<platform::FakeNotifier>();
  NotifierSlot slot;
  std::vector<std::string> lines;
  int clicks = 0;

  void start(const Context& ctx = Context()) {
    startNotifications(
        ctx, notifier, slot, [this](Result<platform::NotificationData>) { ++clicks; },
        [this](std::string_view l) { lines.emplace_back(l); });
  }
};

TEST_F(StartFixture, AllowedNotificationsAreStoredWithTheClickHandler) {
  start();
  // The two shared pointers differ in type, so this compares addresses: the slot must hold the
  // very same notifier.
  EXPECT_EQ(slot.Get(), notifier);
  EXPECT_EQ(notifier->StartCount(), 1);
  ASSERT_TRUE(notifier->Click(platform::NotificationData{{"account", "a"}}));
  EXPECT_EQ(clicks, 1);
  EXPECT_THAT(lines, IsEmpty());
}

TEST_F(StartFixture, AFailedStartLeavesNotificationsOff) {
  notifier->SetStartResult(Error::Failed("no bus"));
  start();
  EXPECT_EQ(slot.Get(), nullptr);
  EXPECT_FALSE(notifier->HasClickHandler());
  EXPECT_THAT(lines, ElementsAre("notifications: no bus"));
}

TEST_F(StartFixture, ARefusalIsLoggedWithItsErrorOrNil) {
  notifier->SetAuthorisation(Error::Failed("denied by policy"));
  start();
  // The second start reuses the notifier and the same lines, so the check below sees both outcomes
  // in order: first the error's text, then the refusal without one.
  notifier->SetAuthorisation(false);
  start();
  EXPECT_EQ(slot.Get(), nullptr);
  EXPECT_FALSE(notifier->HasClickHandler());
  EXPECT_THAT(lines,
              ElementsAre("notifications not allowed: denied by policy", "notifications not allowed: <nil>"));
}

TEST_F(StartFixture, AnEndedContextStartsNothing) {
  Context ctx = Context().WithCancel();
  ctx.Cancel();
  start(ctx);
  // A count of zero shows that the context is tested before the notifier is touched, not just
  // before the slot is filled.
  EXPECT_EQ(notifier->StartCount(), 0);
  EXPECT_EQ(slot.Get(), nullptr);
}

}  // namespace
}  // namespace zem::notify
