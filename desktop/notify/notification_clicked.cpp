/*
 * Acts on a clicked notification: it switches account if needed, brings the window forward and
 * then emits one event, for a discussion, a message or, failing both, the mail menu. The switch
 * comes first so that the event follows it.
 */
#include "notify/notification_clicked.h"

#include "core/models/json.h"
#include "core/models/mail.h"
#include "notify/mail_notification.h"

namespace zem::notify {

namespace {

// A missing key and an empty value look the same to the caller, and both count as absent.
std::string lookup(const platform::NotificationData& data, const char* key) {
  auto it = data.find(key);
  return it == data.end() ? std::string() : it->second;
}

}  // namespace

void notificationClicked(const Result<platform::NotificationData>& result, const ClickHooks& hooks) {
  if (!result.ok()) return;
  const platform::NotificationData& data = *result;

  std::string account = lookup(data, kDataAccount);
  if (!account.empty() && hooks.switchAccount) {
    std::optional<std::string> current = hooks.currentAccount ? hooks.currentAccount() : std::nullopt;
    // With no current account known, the switch is requested.
    if (!current || *current != account) {
      // The account may have been removed since; the window still comes forward for the current one.
      (void)hooks.switchAccount(account);
    }
  }
  if (hooks.showWindow) hooks.showWindow();
  if (!hooks.emit) return;

  if (std::string discussion = lookup(data, kDataDiscussion); !discussion.empty()) {
    hooks.emit(events::kNotificationDiscussion, discussion);
    return;
  }
  if (std::string message = lookup(data, kDataMessage); !message.empty()) {
    // A message that does not decode falls through to the menu event, so the click still leads to
    // the mail.
    if (auto summary = models::Decode<models::MessageSummary>(message); summary.ok()) {
      hooks.emit(events::kNotificationOpen, models::ToJSON(*summary));
      return;
    }
  }
  hooks.emit(events::kMenu, "mail");
}

}  // namespace zem::notify
