#pragma once

#include <memory>
#include <string>

#include "platform/notifier.h"

namespace zem::platform {

// Desktop notifications through libnotify. libnotify is used only from a thread of its own that
// runs a GLib main loop, which also delivers the clicks (the notification's "default" action).
class LibnotifyNotifier : public Notifier {
 public:
  explicit LibnotifyNotifier(std::string app_name = "Zem Mail");
  ~LibnotifyNotifier() override;
  LibnotifyNotifier(const LibnotifyNotifier&) = delete;
  LibnotifyNotifier& operator=(const LibnotifyNotifier&) = delete;

  // Fails without a session bus or when no notification server answers on it.
  Status Start() override;
  // The desktop asks no permission; allowed once started.
  Result<bool> RequestAuthorisation() override;
  void SetClickHandler(NotificationClickHandler handler) override;
  Status Send(const Notification& notification) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Whether a session bus can be reached without starting one.
bool SessionBusAvailable();

}  // namespace zem::platform
