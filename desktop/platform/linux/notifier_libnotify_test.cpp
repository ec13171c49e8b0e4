#include "platform/linux/notifier_libnotify.h"

#include <gio/gio.h>
#include <stdlib.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace zem::platform {
namespace {

class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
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

// Runs under a private session bus with the stand-in server of notifier_fake_server.py, which
// clicks every notification that offers the default action.
TEST(LibnotifyBusTest, AClickHandsTheDataBack) {
  GDBusConnection* bus =
      SessionBusAvailable() ? g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr) : nullptr;
  GVariant* owner =
      bus ? g_dbus_connection_call_sync(bus, "org.freedesktop.Notifications",
                                        "/org/freedesktop/Notifications", "org.zem.FakeNotifications", "Last",
                                        nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr)
          : nullptr;
  if (!owner) {
    if (bus) g_object_unref(bus);
    GTEST_SKIP() << "no stand-in notification server on the session bus";
  }
  g_variant_unref(owner);

  std::mutex mu;
  std::condition_variable cv;
  std::vector<Result<NotificationData>> clicks;
  LibnotifyNotifier notifier;
  ASSERT_TRUE(notifier.Start().ok());
  auto allowed = notifier.RequestAuthorisation();
  ASSERT_TRUE(allowed.ok() && *allowed);
  notifier.SetClickHandler([&](Result<NotificationData> r) {
    std::lock_guard lock(mu);
    clicks.push_back(std::move(r));
    cv.notify_all();
  });
  Notification n{.id = "n-1",
                 .title = "Ann Lee",
                 .subtitle = "",
                 .body = "Lunch?\nAre you free at noon",
                 .thread_id = "acct-1",
                 .data = {{"account", "acct-1"}, {"message", R"({"id":"m1"})"}}};
  ASSERT_TRUE(notifier.Send(n).ok());
  {
    std::unique_lock lock(mu);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return !clicks.empty(); }));
    ASSERT_TRUE(clicks[0].ok());
    EXPECT_EQ(*clicks[0], n.data);
  }
  GVariant* last = g_dbus_connection_call_sync(
      bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.zem.FakeNotifications",
      "Last", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  ASSERT_TRUE(last);
  const gchar *summary = nullptr, *body = nullptr;
  g_variant_get(last, "(&s&sas)", &summary, &body, nullptr);
  EXPECT_STREQ(summary, "Ann Lee");
  EXPECT_STREQ(body, "Lunch?\nAre you free at noon");
  g_variant_unref(last);
  g_object_unref(bus);
}

}  // namespace
}  // namespace zem::platform
