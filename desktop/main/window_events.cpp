/*
 * Forwards the window's drop and focus events to the mail service: dropped URIs become local paths
 * for its file operations, and focus clears the badge.
 */
#include "main/window_events.h"

#include "mailservice/file_transfer.h"
#include "notify/dock_badge.h"
#include "platform/linux/window_drop.h"

namespace zem::app {

void OnFilesDropped(mailservice::MailService& service, const std::string& target,
                    const std::vector<std::string>& uris) {
  if (target.empty()) return;
  service.files().dropped(target, platform::DroppedPaths(uris));
}

void OnWindowFocused(mailservice::MailService& service) {
  service.dockBadge().clear();
}

}  // namespace zem::app
