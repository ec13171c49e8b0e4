#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/badge_surface.h"

namespace zem::platform {

// The number a launcher shows for a badge text: its leading digits ("99+" shows 99). None for a
// text that starts with no digit, or whose count is zero, since docks draw only positive counts.
std::optional<long long> LauncherCount(std::string_view text);

// The count on the program's launcher button, through the launcher-entry D-Bus signal that the
// common Linux docks understand. A text without a count hides the badge.
class LauncherBadge : public BadgeSurface {
 public:
  explicit LauncherBadge(std::string desktop_id = "zem-mail.desktop");
  ~LauncherBadge() override;
  LauncherBadge(const LauncherBadge&) = delete;
  LauncherBadge& operator=(const LauncherBadge&) = delete;

  Status SetText(std::string_view text) override;
  Status Remove() override;

 private:
  Status update(long long count, bool visible);

  std::string app_uri_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zem::platform
