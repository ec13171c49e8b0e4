#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/common/result.h"

namespace zem::platform {

using NotificationData = std::map<std::string, std::string>;

struct Notification {
  std::string id;
  std::string title;
  std::string subtitle;
  std::string body;
  std::string thread_id;
  // Handed back unchanged to the click handler.
  NotificationData data;
};

// Called for each click, on the notifier's own thread, with the clicked notification's data.
using NotificationClickHandler = std::function<void(Result<NotificationData>)>;

// The desktop notification facility.
class Notifier {
 public:
  virtual ~Notifier() = default;

  // Fails when notifications cannot work on this computer.
  virtual Status Start() = 0;
  // Whether the user allows notifications.
  virtual Result<bool> RequestAuthorisation() = 0;
  virtual void SetClickHandler(NotificationClickHandler handler) = 0;
  virtual Status Send(const Notification& notification) = 0;
};

// The desktop's own notifier: libnotify on Linux; on Windows, until toast notifications are built, one
// whose Start fails and says so.
std::shared_ptr<Notifier> NewSystemNotifier();

}  // namespace zem::platform
