/*
 * Brings the notifier up step by step, giving up at the first step that fails, and fills the slot
 * last, so that whoever finds a notifier there can already rely on its click handler.
 */
#include "notify/start_notifications.h"

#include <utility>

namespace zem::notify {

void startNotifications(const Context& ctx, const std::shared_ptr<platform::Notifier>& notifier,
                        NotifierSlot& slot, platform::NotificationClickHandler onClick, const LogSink& log) {
  if (ctx.Done()) return;
  if (!notifier) {
    Log(log, "notifications: no notification service on this computer");
    return;
  }
  if (Status started = notifier->Start(); !started.ok()) {
    Log(log, "notifications: " + started.error().text());
    return;
  }
  Result<bool> allowed = notifier->RequestAuthorisation();
  if (!allowed.ok()) {
    Log(log, "notifications not allowed: " + allowed.error().text());
    return;
  }
  // A refusal can come without an error, which leaves no text to log.
  if (!*allowed) {
    Log(log, "notifications not allowed: <nil>");
    return;
  }
  notifier->SetClickHandler(std::move(onClick));
  slot.Set(notifier);
}

}  // namespace zem::notify
