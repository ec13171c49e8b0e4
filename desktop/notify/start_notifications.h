#pragma once

#include <memory>

#include "core/common/context.h"
#include "core/common/log.h"
#include "notify/notifier_slot.h"
#include "platform/notifier.h"

namespace zem::notify {

// Obtains the desktop notification facility, once per program run, on a task of its own: starts
// `notifier`, asks the user's permission, registers `onClick` (normally a call of notificationClicked)
// and only then stores the notifier in `slot`. A failed start logs "notifications: %v", a refusal
// "notifications not allowed: %v"; either way the slot stays empty and the program runs without
// notifications. Nothing happens when `ctx` has already ended.
//
// Wiring: the service's start-up task calls this with the application's context, the platform's
// Notifier, the slot that the watchers were given and a handler that calls notificationClicked.
void startNotifications(const Context& ctx, const std::shared_ptr<platform::Notifier>& notifier,
                        NotifierSlot& slot, platform::NotificationClickHandler onClick,
                        const LogSink& log = {});

}  // namespace zem::notify
