#include "platform/linux/notification_server_probe.h"

#include <gio/gio.h>

#include "platform/linux/notifier_libnotify.h"

namespace zem::platform::testing {
namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kProbe = "org.zem.FakeNotifications";

// The caller owns the reply and must unref it. Floating `args` are consumed by the call, so
// callers do not free them. Waits at most 10000 ms.
Result<GVariant*> Call(GDBusConnection* bus, const char* method, GVariant* args) {
  GError* err = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, kName, kPath, kProbe, method, args, nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &err);
  if (!reply) {
    Error e = Error::Failed(err ? err->message : method);
    if (err) g_error_free(err);
    return e;
  }
  return reply;
}

}  // namespace

std::unique_ptr<NotificationServerProbe> NotificationServerProbe::Connect() {
  if (!SessionBusAvailable()) return nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return nullptr;
  auto reply = Call(bus, "LastDetails", nullptr);
  if (!reply.ok()) {
    g_object_unref(bus);
    return nullptr;
  }
  g_variant_unref(*reply);
  return std::unique_ptr<NotificationServerProbe>(new NotificationServerProbe(bus));
}

NotificationServerProbe::~NotificationServerProbe() {
  if (bus_) g_object_unref(bus_);
}

Result<ReceivedNotification> NotificationServerProbe::Last() {
  ReceivedNotification got;
  auto last = Call(bus_, "Last", nullptr);
  if (!last.ok()) return last.error();
  const gchar *summary = nullptr, *body = nullptr;
  GVariantIter* actions = nullptr;
  // The strings marked & point into the reply, so they are copied before it is released; the
  // iterator is allocated and needs its own free.
  g_variant_get(*last, "(&s&sas)", &summary, &body, &actions);
  got.summary = summary;
  got.body = body;
  const gchar* action = nullptr;
  while (g_variant_iter_next(actions, "&s", &action)) got.actions.emplace_back(action);
  g_variant_iter_free(actions);
  g_variant_unref(*last);

  auto details = Call(bus_, "LastDetails", nullptr);
  if (!details.ok()) return details.error();
  const gchar *app = nullptr, *icon = nullptr;
  GVariantIter* hints = nullptr;
  g_variant_get(*details, "(u&s&sa{sv})", &got.id, &app, &icon, &hints);
  got.app_name = app;
  got.icon = icon;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  // Here only the key is borrowed. Each value comes with a reference that is dropped at the end of
  // the round, whether or not it was text.
  while (g_variant_iter_next(hints, "{&sv}", &key, &value)) {
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
      got.text_hints[key] = g_variant_get_string(value, nullptr);
    }
    g_variant_unref(value);
  }
  g_variant_iter_free(hints);
  g_variant_unref(*details);
  return got;
}

Status NotificationServerProbe::Invoke(unsigned id, const std::string& action,
                                       const std::string& activation_token) {
  auto reply = Call(bus_, "Invoke", g_variant_new("(uss)", id, action.c_str(), activation_token.c_str()));
  if (!reply.ok()) return reply.error();
  g_variant_unref(*reply);
  return OkStatus();
}

}  // namespace zem::platform::testing
