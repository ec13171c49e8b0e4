#include "platform/linux/color_scheme.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <string_view>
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
    if (!schema) GTEST_SKIP() << "the desktop's interface settings schema is not installed";
    bool has_key = g_settings_schema_has_key(schema, "color-scheme");
    g_settings_schema_unref(schema);
    if (!has_key) GTEST_SKIP() << "the installed schema predates the color-scheme key";
    backend = g_memory_settings_backend_new();
    settings = g_settings_new_with_backend("org.gnome.desktop.interface", backend);
  }
  void TearDown() override {
    if (settings) g_object_unref(settings);
    if (backend) g_object_unref(backend);
  }
  static void settle() {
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
  ColorSchemeWatcher watcher([&](ColorScheme s) { seen.push_back(s); }, settings);
  EXPECT_EQ(watcher.Current(), ColorScheme::Dark);
  EXPECT_THAT(seen, IsEmpty()) << "the starting scheme is read, not reported";

  g_settings_set_string(settings, "gtk-theme", "Adwaita-dark");
  settle();
  EXPECT_THAT(seen, IsEmpty()) << "a change that keeps the scheme is not reported";

  g_settings_set_string(settings, "color-scheme", "default");
  settle();
  g_settings_set_string(settings, "gtk-theme", "Adwaita");
  settle();
  g_settings_set_string(settings, "color-scheme", "prefer-light");
  settle();
  g_settings_set_string(settings, "color-scheme", "prefer-dark");
  settle();
  EXPECT_THAT(seen, ElementsAre(ColorScheme::Light, ColorScheme::Dark));
  EXPECT_EQ(watcher.Current(), ColorScheme::Dark);
}

TEST_F(ColorSchemeWatcherTest, NothingIsReportedOnceGone) {
  int calls = 0;
  {
    ColorSchemeWatcher watcher([&](ColorScheme) { ++calls; }, settings);
  }
  g_settings_set_string(settings, "color-scheme", "prefer-dark");
  settle();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace zem::platform
