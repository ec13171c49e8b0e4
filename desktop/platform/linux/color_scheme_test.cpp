/*
 * Tests how the colour scheme is chosen and how the watcher reports its changes. The watcher tests
 * run on an in-memory settings backend, and the portal test adds a fake portal that answers from
 * its own thread. Watcher callbacks arrive on the test's thread while it iterates the default main
 * context, so each change is followed by settle() or a polling wait before the reports are
 * checked.
 */
#include "platform/linux/color_scheme.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <stdlib.h>

#include <atomic>
#include <future>
#include <string_view>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zem::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(ColorSchemeTest, TheDesktopsPreferenceWinsOverItsTheme) {
  struct Case {
    std::string_view color_scheme, gtk_theme;
    ColorScheme want;
  };
  const Case cases[] = {
      {"prefer-dark", "Adwaita", ColorScheme::Dark},         // the preference over a light theme
      {"prefer-light", "Adwaita-dark", ColorScheme::Light},  // and over a dark one
      {"prefer-light", "Breeze-Dark", ColorScheme::Light},   // whatever the theme name's case
      {"default", "Adwaita", ColorScheme::Light},            // no preference: the theme decides
      {"default", "Adwaita-dark", ColorScheme::Dark},        // a dark theme
      {"default", "Materia:dark", ColorScheme::Dark},        // a theme's variant after a colon
      {"", "Breeze-Dark", ColorScheme::Dark},                // a desktop without the key
      {"", "Arc-Dark", ColorScheme::Dark},                   // another maker's dark theme
      {"", "darkroom", ColorScheme::Light},                  // "dark" only as the suffix counts
      {"", "", ColorScheme::Light},                          // nothing known: light
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SchemeFromSettings(c.color_scheme, c.gtk_theme), c.want)
        << c.color_scheme << " / " << c.gtk_theme;
  }
}

// The desktop's settings in memory, so the test never touches the user's own.
class ColorSchemeWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
    // GLib aborts the program on a missing schema or key, so both are looked up before any
    // settings object is made.
    if (!schema) GTEST_SKIP() << "the desktop's interface settings schema is not installed";
    bool has_key = g_settings_schema_has_key(schema, "color-scheme");
    g_settings_schema_unref(schema);
    if (!has_key) GTEST_SKIP() << "the installed schema predates the color-scheme key";
    backend = g_memory_settings_backend_new();
    settings = g_settings_new_with_backend("org.gnome.desktop.interface", backend);
  }
  void TearDown() override {
    // TearDown also runs after a skip in SetUp, when both pointers are still null.
    if (settings) g_object_unref(settings);
    if (backend) g_object_unref(backend);
  }
  static void settle() {
    // Dispatches what is already pending and returns without blocking for more.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  GSettingsBackend* backend = nullptr;
  GSettings* settings = nullptr;
};

TEST_F(ColorSchemeWatcherTest, ReportsEachFlipOnce) {
  g_settings_set_string(settings, "gtk-theme", "Adwaita");
  g_settings_set_string(settings, "color-scheme", "prefer-dark");
  std::vector<ColorScheme> seen;
  // The settings are written before this line, so the constructor takes dark as its starting point
  // and has nothing to report.
  ColorSchemeWatcher watcher([&](ColorScheme s) { seen.push_back(s); }, settings);
  EXPECT_EQ(watcher.Current(), ColorScheme::Dark);
  EXPECT_THAT(seen, IsEmpty()) << "the starting scheme is read, not reported";

  g_settings_set_string(settings, "gtk-theme", "Adwaita-dark");
  settle();
  EXPECT_THAT(seen, IsEmpty()) << "a change that keeps the scheme is not reported";

  // The theme is "Adwaita-dark" by now, so dropping the preference still means dark. The next
  // step, a plain "Adwaita", is the first flip.
  g_settings_set_string(settings, "color-scheme", "default");
  settle();
  g_settings_set_string(settings, "gtk-theme", "Adwaita");
  settle();
  g_settings_set_string(settings, "color-scheme", "prefer-light");
  settle();
  g_settings_set_string(settings, "color-scheme", "prefer-dark");
  settle();
  // Five changes, two reports: light when the theme lost its suffix, then dark from "prefer-dark".
  // "prefer-light" came while the scheme was already light.
  EXPECT_THAT(seen, ElementsAre(ColorScheme::Light, ColorScheme::Dark));
  EXPECT_EQ(watcher.Current(), ColorScheme::Dark);
}

TEST_F(ColorSchemeWatcherTest, NothingIsReportedOnceGone) {
  int calls = 0;
  {
    ColorSchemeWatcher watcher([&](ColorScheme) { ++calls; }, settings);
  }
  // The settings object outlives the watcher, so a handler still connected would run on a freed
  // Impl here.
  g_settings_set_string(settings, "color-scheme", "prefer-dark");
  settle();
  EXPECT_EQ(calls, 0);
}

TEST(ColorSchemeTest, OnlyThePortalsTwoPreferencesCount) {
  EXPECT_EQ(SchemeFromPortal(0), std::nullopt);
  EXPECT_EQ(SchemeFromPortal(1), ColorScheme::Dark);
  EXPECT_EQ(SchemeFromPortal(2), ColorScheme::Light);
  EXPECT_EQ(SchemeFromPortal(3), std::nullopt);
}

// A stand-in desktop portal's Settings on the session bus, served from a thread of its own so the
// watcher's blocking read can be answered.
class FakePortal {
 public:
  // Returns once the thread has claimed the portal's name or failed to, so ok() is final from then
  // on and a watcher made afterwards finds the portal on the bus.
  FakePortal(const char* address, uint32_t value, bool double_wrapped)
      : value_(value), double_wrapped_(double_wrapped) {
    std::promise<bool> ready;
    auto owned = ready.get_future();
    thread_ = std::thread([this, address = std::string(address), &ready] {
      // Calls to the registered object are dispatched in the context that is the thread's default
      // at registration. Pushing `ctx_` first keeps them on this thread, whatever the test's own
      // thread is doing.
      g_main_context_push_thread_default(ctx_);
      conn_ = g_dbus_connection_new_for_address_sync(
          address.c_str(),
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, nullptr);
      bool ok = conn_ && serve();
      ready.set_value(ok);
      if (ok) g_main_loop_run(loop_);
      g_main_context_pop_thread_default(ctx_);
    });
    ok_ = owned.get();
  }
  ~FakePortal() {
    // The quit is queued as a source on the portal's context rather than called from here. It thus
    // takes effect even if the thread has reported ready but not yet entered the loop, where a
    // direct quit would be forgotten and the join would hang.
    g_main_context_invoke(
        ctx_,
        [](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    // From here on no other thread uses the members, so the connection can be closed and the loop
    // and context released.
    thread_.join();
    if (conn_) {
      if (object_) g_dbus_connection_unregister_object(conn_, object_);
      g_dbus_connection_close_sync(conn_, nullptr, nullptr);
      g_object_unref(conn_);
    }
    g_main_loop_unref(loop_);
    g_main_context_unref(ctx_);
  }
  bool ok() const { return ok_; }

  // What the next reads answer, announced to nobody.
  void Reset(uint32_t value, bool double_wrapped) {
    value_ = value;
    double_wrapped_ = double_wrapped;
  }

  // Changes the value and announces it as the portal does.
  void Set(uint32_t value) {
    // Stored before the signal goes out, so a Read made in response to it gets the new value.
    value_ = value;
    // The watcher subscribes by the portal's bus name, so the signal has to leave on `conn_`, the
    // connection that owns that name.
    g_dbus_connection_emit_signal(
        conn_, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
        "SettingChanged",
        g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(value)),
        nullptr);
    g_dbus_connection_flush_sync(conn_, nullptr, nullptr);
  }

 private:
  bool serve() {
    static const char* xml =
        "<node><interface name='org.freedesktop.portal.Settings'>"
        "<method name='Read'><arg direction='in' type='s'/><arg direction='in' type='s'/>"
        "<arg direction='out' type='v'/></method>"
        "<signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
        "</interface></node>";
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
           GDBusMethodInvocation* call, gpointer data) {
          auto* self = static_cast<FakePortal*>(data);
          // Runs on the portal's thread while the test may call Reset or Set, hence the atomics.
          GVariant* value = g_variant_new_uint32(self->value_);
          if (self->double_wrapped_) value = g_variant_new_variant(value);
          g_dbus_method_invocation_return_value(call, g_variant_new("(v)", value));
        },
        nullptr,
        nullptr,
        {}};
    // The object is registered before the name is requested, so nobody can reach the name and find
    // no Settings object behind it.
    object_ = g_dbus_connection_register_object(conn_, "/org/freedesktop/portal/desktop", info->interfaces[0],
                                                &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(info);
    GVariant* reply = g_dbus_connection_call_sync(
        conn_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    // A null reply means the request itself failed; a name held by someone else still gets a
    // reply, with a result other than 1.
    if (!reply) return false;
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    return object_ != 0 && result == 1;  // primary owner
  }

  std::atomic<uint32_t> value_;
  std::atomic<bool> double_wrapped_;
  bool ok_ = false;
  // The context and loop exist before the constructor's body starts the thread that uses them.
  GMainContext* ctx_ = g_main_context_new();
  GMainLoop* loop_ = g_main_loop_new(ctx_, FALSE);
  GDBusConnection* conn_ = nullptr;
  guint object_ = 0;
  std::thread thread_;
};

// Takes the portal's name, so it runs only on a session bus of its own: the ctest entry starts one with
// dbus-run-session and says so in ZEM_TEST_PRIVATE_BUS.
TEST_F(ColorSchemeWatcherTest, ThePortalsPreferenceWinsAndIsFollowed) {
  const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!getenv("ZEM_TEST_PRIVATE_BUS") || !address || !*address) GTEST_SKIP() << "no private session bus";
  // The watcher's connection, separate from the portal's, so questions and answers cross the bus.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_TRUE(bus);
  g_settings_set_string(settings, "color-scheme", "default");
  g_settings_set_string(settings, "gtk-theme", "Adwaita-dark");
  // The portal says light and the theme says dark, so a report of light can only come from the
  // portal.
  FakePortal portal(address, 2, false);
  ASSERT_TRUE(portal.ok());

  {
    // Gone before the portal answers: the answer reaches nothing.
    int calls = 0;
    {
      ColorSchemeWatcher gone([&](ColorScheme) { ++calls; }, settings, bus);
    }
    // Gives a stray answer about 200 ms to show up. It would flip the scheme from dark to light
    // and so raise `calls`.
    for (int i = 0; i < 20; ++i) {
      settle();
      g_usleep(10000);
    }
    EXPECT_EQ(calls, 0);
  }

  for (bool double_wrapped : {false, true}) {
    SCOPED_TRACE(double_wrapped ? "an older portal" : "a current portal");
    // The previous round ended on the light theme, so the dark one is set again before the next
    // watcher reads it.
    g_settings_set_string(settings, "gtk-theme", "Adwaita-dark");
    portal.Reset(2, double_wrapped);  // prefer light, over the dark theme
    std::vector<ColorScheme> seen;
    ColorSchemeWatcher watcher([&](ColorScheme s) { seen.push_back(s); }, settings, bus);
    auto waitForReports = [&](size_t n) {
      // Up to 3000 rounds of 10 ms, about 30 seconds, though it ends as soon as the report is in.
      for (int i = 0; i < 3000 && seen.size() < n; ++i) {
        settle();
        g_usleep(10000);
      }
      return seen.size() >= n;
    };
    // The theme decides until the portal's answer arrives.
    EXPECT_EQ(watcher.Current(), ColorScheme::Dark);
    // The answer is delivered only while this wait iterates the context, so the check above sees
    // dark however quickly the portal replied.
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(watcher.Current(), ColorScheme::Light);

    portal.Set(1);
    ASSERT_TRUE(waitForReports(2));
    // Without a preference the settings decide again: still dark, from the theme.
    portal.Set(0);
    // The theme change and the portal's 0 may arrive in either order. Whichever comes first leaves
    // the scheme dark, and the second turns it light, so there is one report both ways.
    g_settings_set_string(settings, "gtk-theme", "Adwaita");
    ASSERT_TRUE(waitForReports(3));
    EXPECT_THAT(seen, ElementsAre(ColorScheme::Light, ColorScheme::Dark, ColorScheme::Light));
  }
  g_object_unref(bus);
}

}  // namespace
}  // namespace zem::platform
