#include "platform/linux/notifier_libnotify.h"

#include "platform/linux/activation_token.h"
#include "platform/linux/notification_server_probe.h"

#include <stdlib.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace zem::platform {
namespace {

// Puts an environment variable back as it was, also when an ASSERT leaves the test early. A
// variable that was unset is unset again and not left empty. The name is kept as a pointer, so it
// must outlive the guard, as a literal does.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    // Copied at once, since a later setenv or unsetenv may invalidate the pointer from getenv.
    if (const char* v = getenv(name)) old_ = v;
  }
  ~EnvGuard() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(LibnotifyNotifierTest, WithoutASessionBusNothingStarts) {
  // Both are changed because SessionBusAvailable looks for a socket named bus in the runtime
  // directory when no address is set.
  EnvGuard bus("DBUS_SESSION_BUS_ADDRESS"), runtime("XDG_RUNTIME_DIR");
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("XDG_RUNTIME_DIR", "/nonexistent-zem-runtime", 1);
  EXPECT_FALSE(SessionBusAvailable());
  LibnotifyNotifier notifier;
  auto started = notifier.Start();
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error().message, "no session bus");
  auto allowed = notifier.RequestAuthorisation();
  ASSERT_TRUE(allowed.ok());
  EXPECT_FALSE(*allowed);
  EXPECT_FALSE(notifier.Send({.title = "t", .body = "b"}).ok());
}

// Runs under a private session bus with the stand-in server of notifier_fake_server.py.
TEST(LibnotifyBusTest, EachClickHandsBackItsOwnNotificationsData) {
  auto server = testing::NotificationServerProbe::Connect();
  if (!server) GTEST_SKIP() << "no stand-in notification server on the session bus";

  // Declared before the notifier and so destroyed after it: the handler refers to these until the
  // notifier's destructor has joined the loop thread.
  std::mutex mu;
  std::condition_variable cv;
  std::vector<Result<NotificationData>> clicks;
  std::vector<std::string> tokens;
  LibnotifyNotifier notifier;
  ASSERT_TRUE(notifier.Start().ok());
  auto allowed = notifier.RequestAuthorisation();
  ASSERT_TRUE(allowed.ok() && *allowed);
  notifier.SetClickHandler([&](Result<NotificationData> r) {
    std::lock_guard lock(mu);
    clicks.push_back(std::move(r));
    // What the window would take when it presents itself for this click.
    tokens.push_back(TakeActivationToken());
    cv.notify_all();
  });
  // `n` counts all clicks so far, not new ones, so a click that arrives before the wait begins is
  // not missed.
  auto waitForClicks = [&](size_t n) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, std::chrono::seconds(30), [&] { return clicks.size() >= n; });
  };

  struct Case {
    Notification sent;
    std::string shown_body;
  };
  // The first body arrives unchanged. The second has a subtitle, which Send puts in front:
  // "Budget", a line break, "They add up".
  const Case cases[] = {
      {{.id = "n-1",
        .title = "Ann Lee",
        .body = "Lunch?\nAre you free at noon",
        .thread_id = "acct-1",
        .data = {{"account", "acct-1"}, {"message", R"({"id":"m1"})"}}},
       "Lunch?\nAre you free at noon"},
      {{.id = "n-2",
        .title = "Bo",
        .subtitle = "Budget",
        .body = "They add up",
        .data = {{"account", "acct-2"}, {"discussion", "d-7"}}},
       "Budget\nThey add up"},
  };
  std::vector<unsigned> ids;
  for (const auto& c : cases) {
    ASSERT_TRUE(notifier.Send(c.sent).ok());
    // Send returns only after the show call has finished, so the last notification is the one just
    // sent.
    auto got = server->Last();
    ASSERT_TRUE(got.ok()) << got.error().message;
    EXPECT_EQ(got->summary, c.sent.title);
    EXPECT_EQ(got->body, c.shown_body);
    EXPECT_EQ(got->app_name, "Zem Mail");
    EXPECT_EQ(got->icon, "zem-mail") << "the installed icon's name";
    EXPECT_EQ(got->text_hints["desktop-entry"], "zem-mail");
    // Keys and labels alternate in one flat list, so a single action makes two entries, "default"
    // and "Open".
    ASSERT_GE(got->actions.size(), 2u);
    EXPECT_EQ(got->actions[0], "default");
    // Send leaves this hint out when there is no thread id, as in the second case.
    auto thread = got->text_hints.find("x-zem-thread");
    EXPECT_EQ(thread == got->text_hints.end() ? "" : thread->second, c.sent.thread_id);
    ids.push_back(got->id);
  }

  // Clicked in the other order than sent, each hands back its own data, and the activation token of a
  // server that supplies one is there for the window while the click is handled.
  ASSERT_TRUE(server->Invoke(ids[1], "default", "zem-fake-1_TIME4242").ok());
  // Waiting here before the next click fixes the order: clicks[0] belongs to ids[1] and clicks[1]
  // to ids[0].
  ASSERT_TRUE(waitForClicks(1));
  ASSERT_TRUE(server->Invoke(ids[0]).ok());
  ASSERT_TRUE(waitForClicks(2));
  std::lock_guard lock(mu);
  ASSERT_TRUE(clicks[0].ok() && clicks[1].ok());
  EXPECT_EQ(*clicks[0], cases[1].sent.data);
  EXPECT_EQ(*clicks[1], cases[0].sent.data);
  EXPECT_EQ(tokens, (std::vector<std::string>{"zem-fake-1_TIME4242", ""}));
}

}  // namespace
}  // namespace zem::platform
