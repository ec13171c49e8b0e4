#include <gmock/gmock.h>

#include "core/common/ui_events.h"
#include "mailservice/service_fixture.h"
#include "mailservice/sessions.h"

namespace zem::mailservice::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// The watchers of real sessions: the server's stream arms them and the test fires their timers.
class WatchersTest : public ServiceTest {
 protected:
  // Starts the service as the program does and lets the open session's first looks happen.
  void startAndPrime() {
    svc_->ServiceStartup(ctx_);
    ASSERT_TRUE(eventually([&] { return notifier_->HasClickHandler(); }));
    // "connected" arms both watchers of the session.
    ASSERT_TRUE(eventually([&] { return timers_->Pending() == 2; }));
    timers_->FireAll();
  }

  // Fires the checks the stream arms until `n` notifications have been sent.
  bool announcedCount(size_t n) {
    return eventually([&] {
      timers_->FireAll();
      return notifier_->Sent().size() >= n;
    });
  }

  // Arms both watchers of the current session and runs their checks at once.
  void lookAgain() {
    auto session = svc_->sessions().current();
    ASSERT_TRUE(session.ok());
    (*session)->mailWatcher->schedule();
    (*session)->discussionWatcher->schedule();
    timers_->FireAll();
  }

  std::vector<std::string> eventsSince(size_t from) const {
    auto names = eventNames();
    std::vector<std::string> out;
    for (size_t i = from; i < names.size(); ++i) {
      if (names[i] != events::kMailChanged && names[i] != events::kDiscussionsChanged)
        out.push_back(names[i]);
    }
    return out;
  }
};

TEST_F(WatchersTest, NewMailAndAColleaguesCommentAreEachAnnouncedOnce) {
  std::string ann = signUp("ann");
  ASSERT_TRUE(
      server_->Deliver("ann@zem.example", "Ola Berg <ola@outside.example>", "Old news", "Seen", "").ok());
  startAndPrime();
  EXPECT_THAT(notifier_->Sent(), IsEmpty()) << "the first look only learns what is there";

  std::string budget =
      server_->Deliver("ann@zem.example", "Ola Berg <ola@outside.example>", "Budget", "The numbers", "")
          .value();
  ASSERT_TRUE(announcedCount(1));
  auto mail = notifier_->Sent().at(0);
  EXPECT_EQ(mail.title, "Ola Berg");
  EXPECT_EQ(mail.body, "Budget\nThe numbers");
  EXPECT_EQ(mail.thread_id, ann);
  EXPECT_EQ(mail.data.at("account"), ann);
  EXPECT_THAT(mail.data.at("message"), ::testing::HasSubstr(budget));
  EXPECT_EQ(badge_->Shown(), std::optional<std::string>("1"));

  // A colleague in another program comments on a discussion Ann started with them.
  auto bo = colleague("bo");
  ASSERT_NE(bo, nullptr);
  std::string bo_id = bo->State().Current->ID;
  auto started = svc_->StartDiscussion(ctx_, budget, "Can you check these?", {bo_id});
  ASSERT_TRUE(started.ok()) << started.error().text();
  ASSERT_TRUE(bo->Comment(ctx_, started->ID, "They add up", {}).ok());
  ASSERT_TRUE(announcedCount(2));
  auto comment = notifier_->Sent().at(1);
  EXPECT_EQ(comment.title, "bo");
  EXPECT_EQ(comment.body, "Budget\nThey add up");
  EXPECT_EQ(comment.data.at("discussion"), started->ID);

  lookAgain();
  EXPECT_THAT(notifier_->Sent(), SizeIs(2)) << "nothing is announced twice";
  EXPECT_EQ(badge_->Shown(), std::optional<std::string>("1")) << "comments leave the badge alone";
}

TEST_F(WatchersTest, NothingIsAnnouncedWhileTheWindowHasTheFocus) {
  signUp("ann");
  startAndPrime();
  shell_->SetFocused(true);
  ASSERT_TRUE(server_->Deliver("ann@zem.example", "ola@outside.example", "Budget", "The numbers", "").ok());
  ASSERT_TRUE(eventually([&] { return timers_->Pending() > 0; }));
  timers_->FireAll();
  shell_->SetFocused(false);
  lookAgain();
  EXPECT_THAT(notifier_->Sent(), IsEmpty()) << "mail seen with the window focused is known from then on";
  EXPECT_THAT(badge_->Calls(), IsEmpty());
}

TEST_F(WatchersTest, AClickOnAnotherAccountsNotificationSwitchesBackAndOpensTheMessage) {
  std::string ann = signUp("ann");
  startAndPrime();
  std::string budget =
      server_->Deliver("ann@zem.example", "Ola Berg <ola@outside.example>", "Budget", "The numbers", "")
          .value();
  ASSERT_TRUE(announcedCount(1));
  auto mail = notifier_->Sent().at(0);

  std::string cy = signUp("cy");
  ASSERT_EQ(svc_->State().Current->ID, cy);
  size_t before = eventNames().size();
  int shown = shell_->ShowCount();

  ASSERT_TRUE(notifier_->Click(mail.data));
  EXPECT_EQ(svc_->State().Current->ID, ann);
  EXPECT_THAT(eventsSince(before), ElementsAre(events::kAccountsChanged, "notification:open"));
  auto events = shell_->Events();
  EXPECT_EQ(events.back().payload.at("id"), budget);
  EXPECT_EQ(events.back().payload.at("mailbox"), "INBOX");
  EXPECT_EQ(shell_->ShowCount(), shown + 1);

  // A click on the current account's notification switches nothing; one about several messages only
  // shows the mail view.
  before = eventNames().size();
  ASSERT_TRUE(notifier_->Click(platform::NotificationData{{"account", ann}}));
  EXPECT_THAT(eventsSince(before), ElementsAre("menu"));
  EXPECT_EQ(shell_->Events().back().payload, "mail");
}

}  // namespace
}  // namespace zem::mailservice::testing
