/*
 * Turns a badge text into a number and broadcasts it as a launcher-entry signal on the session
 * bus. SetText and Remove both end in update(), which connects on first use and keeps the
 * connection for later calls.
 */
#include "platform/linux/badge_launcher.h"

#include <gio/gio.h>

#include <charconv>
#include <mutex>

#include "platform/linux/notifier_libnotify.h"

namespace zem::platform {

struct LauncherBadge::Impl {
  std::mutex mu;
  GDBusConnection* bus = nullptr;
};

LauncherBadge::LauncherBadge(std::string desktop_id)
    : app_uri_("application://" + std::move(desktop_id)), impl_(std::make_unique<Impl>()) {}

LauncherBadge::~LauncherBadge() {
  if (impl_->bus) {
    // Emitting only queues the signal, so a Remove() just before exit could be lost without this
    // flush.
    g_dbus_connection_flush_sync(impl_->bus, nullptr, nullptr);
    g_object_unref(impl_->bus);
  }
}

std::optional<long long> LauncherCount(std::string_view text) {
  long long count = 0;
  // Parsing stops at the first non-digit, so "99+" gives 99. "-3" parses as -3 and is refused by
  // the sign check; a number too large for long long sets `ec`.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (ec != std::errc{} || count <= 0) return std::nullopt;
  return count;
}

Status LauncherBadge::SetText(std::string_view text) {
  auto count = LauncherCount(text);
  return count ? update(*count, true) : update(0, false);
}

Status LauncherBadge::Remove() {
  return update(0, false);
}

Status LauncherBadge::update(long long count, bool visible) {
  std::lock_guard lock(impl_->mu);
  // A failed connection leaves `bus` null, so the next update tries again.
  if (!impl_->bus) {
    if (!SessionBusAvailable()) return Error::Failed("no session bus");
    GError* err = nullptr;
    impl_->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
    if (!impl_->bus) {
      Error e = Error::Failed(err ? err->message : "no session bus");
      if (err) g_error_free(err);
      return e;
    }
  }
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&props, "{sv}", "count", g_variant_new_int64(count));
  g_variant_builder_add(&props, "{sv}", "count-visible", g_variant_new_boolean(visible));
  GError* err = nullptr;
  // No destination is named, so each subscriber gets the signal. g_variant_new consumes `props`,
  // which needs no clearing.
  gboolean sent = g_dbus_connection_emit_signal(
      impl_->bus, nullptr, "/com/canonical/unity/launcherentry/zem_mail", "com.canonical.Unity.LauncherEntry",
      "Update", g_variant_new("(sa{sv})", app_uri_.c_str(), &props), &err);
  if (!sent) {
    Error e = Error::Failed(err ? err->message : "the badge could not be updated");
    if (err) g_error_free(err);
    return e;
  }
  return OkStatus();
}

}  // namespace zem::platform
