#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/common/result.h"
#include "core/common/ui_events.h"
#include "platform/notifier.h"

namespace zem::notify {

// What a click needs from the service. Called on the notifier's thread with no lock held.
struct ClickHooks {
  // The current session's account ID; none while no session is open.
  std::function<std::optional<std::string>()> currentAccount;
  // The service's SwitchAccount; its error is ignored.
  std::function<Status(const std::string&)> switchAccount;
  // Shows the main window and gives it the focus. Empty while there is no window.
  std::function<void()> showWindow;
  // The service's emit.
  std::function<void(std::string_view, const nlohmann::ordered_json&)> emit;
};

// The notification facility's click handler: switches to the clicked notification's account when it
// is not the current one, brings the window forward and raises "notification:discussion" with the
// discussion's ID, else "notification:open" with the message, else "menu" with "mail". A click that
// carries an error does nothing at all.
void notificationClicked(const Result<platform::NotificationData>& result, const ClickHooks& hooks);

}  // namespace zem::notify
