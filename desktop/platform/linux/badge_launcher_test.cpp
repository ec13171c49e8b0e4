/*
 * Tests the badge at three levels: parsing a label, failing without a bus, and sending real
 * signals. The bus test listens on a second connection and pumps its own main context after each
 * call, so what it checks has travelled through the bus. Its steps build on each other, as the
 * signal counter is never reset.
 */
#include "platform/linux/badge_launcher.h"

#include <gio/gio.h>

#include <stdlib.h>

#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace zem::platform {
namespace {

TEST(LauncherBadgeTest, TheLauncherShowsTheLabelsLeadingCount) {
  struct Case {
    std::string_view label;
    std::optional<long long> count;
  };
  // The last case overflows long long and has to give no count rather than a clamped one.
  const Case cases[] = {
      {"1", 1},
      {"7", 7},
      {"42", 42},
      {"99+", 99},
      {"0", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"new", std::nullopt},
      {"-3", std::nullopt},
      {" 5", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LauncherCount(c.label), c.count) << "label \"" << c.label << "\"";
  }
}

TEST(LauncherBadgeTest, WithoutASessionBusEveryCallFails) {
  // Unset and empty variables are told apart, so the environment can be put back as it was for the
  // tests that follow.
  std::optional<std::string> bus, runtime;
  if (const char* v = getenv("DBUS_SESSION_BUS_ADDRESS")) bus = v;
  if (const char* v = getenv("XDG_RUNTIME_DIR")) runtime = v;
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // Clearing the address is not enough: a bus socket in the runtime directory would also be found.
  setenv("XDG_RUNTIME_DIR", "/nonexistent-zem-runtime", 1);
  LauncherBadge badge;
  EXPECT_FALSE(badge.SetText("3").ok());
  EXPECT_FALSE(badge.Remove().ok());
  if (bus) setenv("DBUS_SESSION_BUS_ADDRESS", bus->c_str(), 1);
  if (runtime) {
    setenv("XDG_RUNTIME_DIR", runtime->c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
}

struct Seen {
  std::string app;
  // No update sends a negative count, so -1 means that none arrived.
  long long count = -1;
  bool visible = false;
  int signals = 0;
};

// Runs under a session bus of its own (the ctest entry starts one with dbus-run-session).
TEST(LauncherBadgeBusTest, UpdatesReachTheBus) {
  const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address) GTEST_SKIP() << "no session bus";
  GMainContext* ctx = g_main_context_new();
  // Signal callbacks run in the context that is the thread's default at subscription, so this has
  // to come first.
  g_main_context_push_thread_default(ctx);
  GError* err = nullptr;
  // A connection of its own, apart from the shared one that the badge gets from g_bus_get_sync.
  GDBusConnection* listener = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &err);
  ASSERT_TRUE(listener) << (err ? err->message : "");
  Seen seen;
  guint sub = g_dbus_connection_signal_subscribe(
      listener, nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
         gpointer data) {
        auto* s = static_cast<Seen*>(data);
        const gchar* app = nullptr;
        GVariant* props = nullptr;
        // `app` points into `params` and is copied below, while `props` is a new reference to
        // release.
        g_variant_get(params, "(&s@a{sv})", &app, &props);
        s->app = app;
        g_variant_lookup(props, "count", "x", &s->count);
        // gboolean is an int, wider than the bool in Seen, so the lookup needs a variable of its
        // own.
        gboolean visible = FALSE;
        g_variant_lookup(props, "count-visible", "b", &visible);
        s->visible = visible;
        g_variant_unref(props);
        ++s->signals;
      },
      &seen, nullptr);
  // The match rule is in place once the bus has answered a call made after it.
  GVariant* ping = g_dbus_connection_call_sync(listener, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                               "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                               G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (ping) g_variant_unref(ping);

  // Waits up to 2000 rounds of 5 ms, about 10 seconds. The callback runs inside these iterations
  // on this same thread, so `seen` needs no lock.
  auto waitFor = [&](int n) {
    for (int i = 0; i < 2000 && seen.signals < n; ++i) {
      while (g_main_context_iteration(ctx, FALSE)) {
      }
      g_usleep(5000);
    }
    return seen.signals >= n;
  };
  LauncherBadge badge;
  ASSERT_TRUE(badge.SetText("7").ok());
  ASSERT_TRUE(waitFor(1));
  EXPECT_EQ(seen.app, "application://zem-mail.desktop");
  EXPECT_EQ(seen.count, 7);
  EXPECT_TRUE(seen.visible);
  ASSERT_TRUE(badge.SetText("99+").ok());
  ASSERT_TRUE(waitFor(2));
  EXPECT_EQ(seen.count, 99);
  EXPECT_TRUE(seen.visible);
  ASSERT_TRUE(badge.Remove().ok());
  ASSERT_TRUE(waitFor(3));
  EXPECT_FALSE(seen.visible);
  // A label without a count hides the badge rather than showing a zero.
  ASSERT_TRUE(badge.SetText("2").ok());
  ASSERT_TRUE(waitFor(4));
  // Shown again first, so that the hidden state below comes from the empty label and not from
  // Remove().
  ASSERT_TRUE(seen.visible);
  ASSERT_TRUE(badge.SetText("").ok());
  ASSERT_TRUE(waitFor(5));
  EXPECT_FALSE(seen.visible);

  g_dbus_connection_signal_unsubscribe(listener, sub);
  g_dbus_connection_close_sync(listener, nullptr, nullptr);
  g_object_unref(listener);
  g_main_context_pop_thread_default(ctx);
  g_main_context_unref(ctx);
}

}  // namespace
}  // namespace zem::platform
