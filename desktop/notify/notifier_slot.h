#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/common/log.h"
#include "platform/notifier.h"

namespace zem::notify {

// The desktop notification facility once start-up has obtained it, or none. One per program, shared by
// the service and every watcher; its lock is held only to read or replace the pointer, never while
// a notification is sent.
class NotifierSlot {
 public:
  std::shared_ptr<platform::Notifier> Get() const;
  void Set(std::shared_ptr<platform::Notifier> notifier);

 private:
  mutable std::mutex mu_;
  std::shared_ptr<platform::Notifier> notifier_;
};

// A new random identifier in the usual text form of a version-4 UUID.
std::string NewNotificationID();

// Sends through the slot's notifier; nothing happens without one. A failure is logged as
// "notification: %v".
void Send(const NotifierSlot& slot, const platform::Notification& notification, const LogSink& log);

}  // namespace zem::notify
