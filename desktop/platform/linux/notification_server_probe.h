#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/common/result.h"

typedef struct _GDBusConnection GDBusConnection;

namespace zem::platform::testing {

// A notification as the stand-in server of notifier_fake_server.py received it.
struct ReceivedNotification {
  unsigned id = 0;
  std::string app_name;
  std::string icon;
  std::string summary;
  std::string body;
  std::vector<std::string> actions;  // pairs of key and label
  std::map<std::string, std::string> text_hints;
};

// Talks to the stand-in notification server on the session bus, for tests run under it.
class NotificationServerProbe {
 public:
  // None when no stand-in server answers on the session bus.
  static std::unique_ptr<NotificationServerProbe> Connect();
  ~NotificationServerProbe();
  NotificationServerProbe(const NotificationServerProbe&) = delete;
  NotificationServerProbe& operator=(const NotificationServerProbe&) = delete;

  // The last notification shown; an id of 0 when none has been.
  Result<ReceivedNotification> Last();
  // Clicks notification `id`, as the user would, on the action `action`; a server that supplies activation
  // tokens sends `activation_token` with the click.
  Status Invoke(unsigned id, const std::string& action = "default", const std::string& activation_token = "");

 private:
  explicit NotificationServerProbe(GDBusConnection* bus) : bus_(bus) {}
  GDBusConnection* bus_;
};

}  // namespace zem::platform::testing
