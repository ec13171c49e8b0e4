#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

typedef struct _GSettings GSettings;
typedef struct _GDBusConnection GDBusConnection;

namespace zem::platform {

enum class ColorScheme { Light, Dark };

// The scheme the desktop asks for. Its colour-scheme preference ("prefer-dark", "prefer-light") wins;
// with none ("default", or a desktop without the key) a theme named "…-dark" or "…:dark" means dark.
ColorScheme SchemeFromSettings(std::string_view color_scheme, std::string_view gtk_theme);

// The desktop portal's appearance preference: 1 asks for dark, 2 for light, anything else for neither.
std::optional<ColorScheme> SchemeFromPortal(uint32_t color_scheme);

// Follows the desktop's colour scheme: the desktop portal's appearance preference when it states
// one (desktops other than GNOME set it too), else the org.gnome.desktop.interface settings. With
// neither the scheme stays light. Create and destroy it on the thread whose main context runs (GTK's):
// changes are reported there, only when the scheme flips. The portal is asked without waiting, so until
// its answer arrives the settings decide, and the answer is reported like any change.
class ColorSchemeWatcher {
 public:
  using Changed = std::function<void(ColorScheme)>;

  explicit ColorSchemeWatcher(Changed changed);
  // Reads `settings` (of the org.gnome.desktop.interface schema) and asks the portal on `portal_bus`
  // instead of the desktop's own; either may be null.
  ColorSchemeWatcher(Changed changed, GSettings* settings, GDBusConnection* portal_bus = nullptr);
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
