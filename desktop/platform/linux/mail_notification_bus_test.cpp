#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mailservice/service_fixture.h"
#include "platform/linux/notification_server_probe.h"
#include "platform/linux/notifier_libnotify.h"

namespace zem::mailservice::testing {
namespace {

using platform::testing::NotificationServerProbe;
using platform::testing::ReceivedNotification;

// libnotify, telling when the service has finished starting it: until then new mail is counted but not shown.
class StartedNotifier : public platform::Notifier {
 public:
  Status Start() override { return inner_.Start(); }
  Result<bool> RequestAuthorisation() override { return inner_.RequestAuthorisation(); }
  void SetClickHandler(platform::NotificationClickHandler handler) override {
    inner_.SetClickHandler(std::move(handler));
    started_ = true;
  }
  Status Send(const platform::Notification& notification) override { return inner_.Send(notification); }
  bool Started() const { return started_; }

 private:
  platform::LibnotifyNotifier inner_;
  std::atomic<bool> started_{false};
};

// New mail announced through the desktop's notification server on a session bus of the test's own
// (the stand-in of notifier_fake_server.py), and clicked there.
class MailNotificationBusTest : public ServiceTest {
 protected:
  void SetUp() override {
    server = NotificationServerProbe::Connect();
    if (!server) GTEST_SKIP() << "no stand-in notification server on the session bus";
    ServiceTest::SetUp();
    if (HasFatalFailure()) return;
    // The fixture's service, but announcing through libnotify.
    svc_.reset();
    Platform p = fixturePlatform();
    notifier = std::make_shared<StartedNotifier>();
    p.notifier = notifier;
    auto svc = NewMailService(std::move(p));
    ASSERT_TRUE(svc.ok());
    svc_ = std::move(svc).value();
  }

  // Polls `cond` for up to half a minute: the bus and the sanitizers make a loaded machine slow.
  static bool waitFor(const std::function<bool()>& cond) {
    for (int i = 0; i < 3000; ++i) {
      if (cond()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Fires the watchers' checks until the server has been shown a notification.
  Result<ReceivedNotification> nextShown() {
    Result<ReceivedNotification> last = Error::Failed("no notification was shown");
    waitFor([&] {
      timers_->FireAll();
      last = server->Last();
      return !last.ok() || last->id != 0;
    });
    return last;
  }

  std::unique_ptr<NotificationServerProbe> server;
  std::shared_ptr<StartedNotifier> notifier;
};

TEST_F(MailNotificationBusTest, NewMailIsShownAndItsClickOpensItInItsAccount) {
  std::string ann = signUp("ann");
  svc_->ServiceStartup(ctx_);
  // "connected" arms both watchers of the session; their first look only learns what is there.
  ASSERT_TRUE(waitFor([&] { return timers_->Pending() == 2; }));
  timers_->FireAll();
  // Notifications start on a task of their own, which a loaded machine may run after the first look.
  ASSERT_TRUE(waitFor([&] { return notifier->Started(); }));
  std::string budget =
      server_->Deliver("ann@zem.example", "Ola Berg <ola@outside.example>", "Budget", "The numbers", "")
          .value();

  auto shown = nextShown();
  ASSERT_TRUE(shown.ok()) << shown.error().message;
  EXPECT_EQ(shown->summary, "Ola Berg");
  EXPECT_EQ(shown->body, "Budget\nThe numbers");
  EXPECT_EQ(shown->app_name, "Zem Mail");

  // Another account is signed in meanwhile; the click brings Ann's back.
  std::string cy = signUp("cy");
  ASSERT_EQ(svc_->State().Current->ID, cy);
  size_t before = shell_->Events().size();
  ASSERT_TRUE(server->Invoke(shown->id).ok());
  nlohmann::ordered_json opened;
  ASSERT_TRUE(waitFor([&] {
    auto events = shell_->Events();
    for (size_t i = before; i < events.size(); ++i) {
      if (events[i].name == "notification:open") {
        opened = events[i].payload;
        return true;
      }
    }
    return false;
  }));
  EXPECT_EQ(svc_->State().Current->ID, ann);
  EXPECT_EQ(opened.at("id"), budget);
  EXPECT_EQ(opened.at("mailbox"), "INBOX");
  EXPECT_GE(shell_->ShowCount(), 1);
  svc_->ServiceShutdown();
}

}  // namespace
}  // namespace zem::mailservice::testing
