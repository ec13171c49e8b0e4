#pragma once

#include <functional>
#include <memory>
#include <string_view>

typedef struct _GSettings GSettings;

namespace zem::platform {

enum class ColorScheme { Light, Dark };

// The scheme the desktop asks for. Its colour-scheme preference ("prefer-dark", "prefer-light") wins;
// with none ("default", or a desktop without the key) a theme named "…-dark" or "…:dark" means dark.
ColorScheme SchemeFromSettings(std::string_view color_scheme, std::string_view gtk_theme);

// Follows the desktop's colour scheme through the org.gnome.desktop.interface settings. Where that
// schema is not installed the scheme stays light and nothing is reported. Create and destroy it on
// the thread whose main context runs (GTK's): changes are reported there, only when the scheme flips.
class ColorSchemeWatcher {
 public:
  using Changed = std::function<void(ColorScheme)>;

  explicit ColorSchemeWatcher(Changed changed);
  // Reads `settings` (of the org.gnome.desktop.interface schema) instead of the desktop's own.
  ColorSchemeWatcher(Changed changed, GSettings* settings);
  ~ColorSchemeWatcher();
  ColorSchemeWatcher(const ColorSchemeWatcher&) = delete;
  ColorSchemeWatcher& operator=(const ColorSchemeWatcher&) = delete;

  ColorScheme Current() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Makes GTK's widgets follow `scheme`, and with them the web view, which answers the page's
// prefers-color-scheme from GTK's dark-theme preference. Call on GTK's thread once GTK has a display.
void ApplyToGtk(ColorScheme scheme);

}  // namespace zem::platform
