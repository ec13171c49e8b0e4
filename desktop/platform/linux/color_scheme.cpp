#include "platform/linux/color_scheme.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <string>

namespace zem::platform {
namespace {

constexpr const char* kInterfaceSchema = "org.gnome.desktop.interface";

// Theme names differ in case between desktops ("Adwaita-dark", "Breeze-Dark").
bool EndsWithNoCase(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  text = text.substr(text.size() - tail.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    if (g_ascii_tolower(text[i]) != tail[i]) return false;
  }
  return true;
}

// The schema's text key, or empty text where the installed schema lacks it (older desktops have no
// color-scheme key, and asking for a missing key aborts).
std::string ReadKey(GSettings* settings, const char* key) {
  GSettingsSchema* schema = nullptr;
  g_object_get(settings, "settings-schema", &schema, nullptr);
  bool has = schema && g_settings_schema_has_key(schema, key);
  if (schema) g_settings_schema_unref(schema);
  if (!has) return {};
  GVariant* value = g_settings_get_value(settings, key);
  std::string text;
  // color-scheme is an enum, which GSettings stores as its nick.
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) text = g_variant_get_string(value, nullptr);
  g_variant_unref(value);
  return text;
}

}  // namespace

ColorScheme SchemeFromSettings(std::string_view color_scheme, std::string_view gtk_theme) {
  if (color_scheme == "prefer-dark") return ColorScheme::Dark;
  if (color_scheme == "prefer-light") return ColorScheme::Light;
  return EndsWithNoCase(gtk_theme, "-dark") || EndsWithNoCase(gtk_theme, ":dark") ? ColorScheme::Dark
                                                                                  : ColorScheme::Light;
}

struct ColorSchemeWatcher::Impl {
  Changed changed;
  GSettings* settings = nullptr;
  ColorScheme current = ColorScheme::Light;

  ColorScheme read() const {
    if (!settings) return ColorScheme::Light;
    return SchemeFromSettings(ReadKey(settings, "color-scheme"), ReadKey(settings, "gtk-theme"));
  }

  static void onChanged(GSettings*, const gchar*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    ColorScheme now = self->read();
    if (now == self->current) return;
    self->current = now;
    if (self->changed) self->changed(now);
  }
};

namespace {

GSettings* DesktopInterfaceSettings() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema =
      source ? g_settings_schema_source_lookup(source, kInterfaceSchema, TRUE) : nullptr;
  if (!schema) return nullptr;
  g_settings_schema_unref(schema);
  return g_settings_new(kInterfaceSchema);
}

}  // namespace

ColorSchemeWatcher::ColorSchemeWatcher(Changed changed)
    : ColorSchemeWatcher(std::move(changed), DesktopInterfaceSettings()) {
  // The delegated constructor took a reference of its own; drop the one made here.
  if (impl_->settings) g_object_unref(impl_->settings);
}

ColorSchemeWatcher::ColorSchemeWatcher(Changed changed, GSettings* settings)
    : impl_(std::make_unique<Impl>()) {
  impl_->changed = std::move(changed);
  if (!settings) return;
  impl_->settings = G_SETTINGS(g_object_ref(settings));
  g_signal_connect(settings, "changed::color-scheme", G_CALLBACK(&Impl::onChanged), impl_.get());
  g_signal_connect(settings, "changed::gtk-theme", G_CALLBACK(&Impl::onChanged), impl_.get());
  impl_->current = impl_->read();
}

ColorSchemeWatcher::~ColorSchemeWatcher() {
  if (!impl_->settings) return;
  g_signal_handlers_disconnect_by_data(impl_->settings, impl_.get());
  g_object_unref(impl_->settings);
}

ColorScheme ColorSchemeWatcher::Current() const {
  return impl_->current;
}

void ApplyToGtk(ColorScheme scheme) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  g_object_set(settings, "gtk-application-prefer-dark-theme", scheme == ColorScheme::Dark, nullptr);
}

}  // namespace zem::platform
