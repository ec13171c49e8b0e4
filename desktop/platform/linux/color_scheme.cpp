#include "platform/linux/color_scheme.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <string>

#include "platform/linux/notifier_libnotify.h"

namespace zem::platform {
namespace {

constexpr const char* kInterfaceSchema = "org.gnome.desktop.interface";
constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kPortalSettings = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";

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

// The portal's value, whatever number of variants wrap it (older portals' Read wraps it twice).
std::optional<uint32_t> PortalNumber(GVariant* value) {
  GVariant* v = g_variant_ref(value);
  while (g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(v);
    g_variant_unref(v);
    v = inner;
  }
  std::optional<uint32_t> number;
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) number = g_variant_get_uint32(v);
  g_variant_unref(v);
  return number;
}

}  // namespace

std::optional<ColorScheme> SchemeFromPortal(uint32_t color_scheme) {
  if (color_scheme == 1) return ColorScheme::Dark;
  if (color_scheme == 2) return ColorScheme::Light;
  return std::nullopt;
}

ColorScheme SchemeFromSettings(std::string_view color_scheme, std::string_view gtk_theme) {
  if (color_scheme == "prefer-dark") return ColorScheme::Dark;
  if (color_scheme == "prefer-light") return ColorScheme::Light;
  return EndsWithNoCase(gtk_theme, "-dark") || EndsWithNoCase(gtk_theme, ":dark") ? ColorScheme::Dark
                                                                                  : ColorScheme::Light;
}

struct ColorSchemeWatcher::Impl {
  Changed changed;
  GSettings* settings = nullptr;
  GDBusConnection* bus = nullptr;
  guint subscription = 0;
  GCancellable* asking = nullptr;
  std::optional<ColorScheme> portal;
  bool portal_changed = false;
  ColorScheme current = ColorScheme::Light;

  ColorScheme read() const {
    if (portal) return *portal;
    if (!settings) return ColorScheme::Light;
    return SchemeFromSettings(ReadKey(settings, "color-scheme"), ReadKey(settings, "gtk-theme"));
  }

  void update() {
    ColorScheme now = read();
    if (now == current) return;
    current = now;
    if (changed) changed(now);
  }

  static void onChanged(GSettings*, const gchar*, gpointer data) { static_cast<Impl*>(data)->update(); }

  static void onPortalChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                              GVariant* params, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const gchar *ns = nullptr, *key = nullptr;
    GVariant* value = nullptr;
    if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(ssv)"))) return;
    g_variant_get(params, "(&s&sv)", &ns, &key, &value);
    if (g_strcmp0(ns, kAppearance) == 0 && g_strcmp0(key, "color-scheme") == 0) {
      auto number = PortalNumber(value);
      self->portal = number ? SchemeFromPortal(*number) : std::nullopt;
      self->portal_changed = true;
      self->update();
    }
    g_variant_unref(value);
  }

  // Listens first, so a change between the answer and the subscription is not lost. The answer is not waited
  // for: without a portal on the bus, asking costs some 30 ms of start-up, and the settings decide meanwhile.
  void watchPortal(GDBusConnection* connection) {
    bus = G_DBUS_CONNECTION(g_object_ref(connection));
    subscription = g_dbus_connection_signal_subscribe(bus, kPortalName, kPortalSettings, "SettingChanged",
                                                      kPortalPath, kAppearance, G_DBUS_SIGNAL_FLAGS_NONE,
                                                      &Impl::onPortalChanged, this, nullptr);
    asking = g_cancellable_new();
    g_dbus_connection_call(bus, kPortalName, kPortalPath, kPortalSettings, "Read",
                           g_variant_new("(ss)", kAppearance, "color-scheme"), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NONE, 1000, asking, &Impl::onPortalRead, this);
  }

  // Once the watcher is gone the call was cancelled, and a cancelled call's answer is an error.
  static void onPortalRead(GObject* source, GAsyncResult* result, gpointer data) {
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (!reply) return;
    auto* self = static_cast<Impl*>(data);
    GVariant* value = g_variant_get_child_value(reply, 0);
    auto number = PortalNumber(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    // A change announced while the question was on its way is newer than this answer.
    if (number && !self->portal_changed) self->portal = SchemeFromPortal(*number);
    self->update();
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

// The session bus, unless reaching it would start one.
GDBusConnection* SessionBus() {
  return SessionBusAvailable() ? g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr) : nullptr;
}

}  // namespace

ColorSchemeWatcher::ColorSchemeWatcher(Changed changed)
    : ColorSchemeWatcher(std::move(changed), DesktopInterfaceSettings(), SessionBus()) {
  // The delegated constructor took references of its own; drop the ones made here.
  if (impl_->settings) g_object_unref(impl_->settings);
  if (impl_->bus) g_object_unref(impl_->bus);
}

ColorSchemeWatcher::ColorSchemeWatcher(Changed changed, GSettings* settings, GDBusConnection* portal_bus)
    : impl_(std::make_unique<Impl>()) {
  impl_->changed = std::move(changed);
  if (portal_bus) impl_->watchPortal(portal_bus);
  if (settings) {
    impl_->settings = G_SETTINGS(g_object_ref(settings));
    g_signal_connect(settings, "changed::color-scheme", G_CALLBACK(&Impl::onChanged), impl_.get());
    g_signal_connect(settings, "changed::gtk-theme", G_CALLBACK(&Impl::onChanged), impl_.get());
  }
  impl_->current = impl_->read();
}

ColorSchemeWatcher::~ColorSchemeWatcher() {
  if (impl_->asking) {
    g_cancellable_cancel(impl_->asking);
    g_object_unref(impl_->asking);
  }
  if (impl_->bus) {
    g_dbus_connection_signal_unsubscribe(impl_->bus, impl_->subscription);
    g_object_unref(impl_->bus);
  }
  if (impl_->settings) {
    g_signal_handlers_disconnect_by_data(impl_->settings, impl_.get());
    g_object_unref(impl_->settings);
  }
}

ColorScheme ColorSchemeWatcher::Current() const {
  return impl_->current;
}

void ApplyToGtk(ColorScheme scheme) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  // Setting it reloads the theme, some 50 ms, even when the value stays the same.
  gboolean dark = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
  if (static_cast<bool>(dark) == (scheme == ColorScheme::Dark)) return;
  g_object_set(settings, "gtk-application-prefer-dark-theme", scheme == ColorScheme::Dark, nullptr);
}

}  // namespace zem::platform
