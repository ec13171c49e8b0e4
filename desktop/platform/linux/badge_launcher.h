#pragma once

#include <memory>
#include <string>

#include "platform/badge_surface.h"

namespace zem::platform {

// The count on the program's launcher button, through the launcher-entry D-Bus signal that the
// common Linux docks understand. Texts that are not a number ("99+") show their leading number.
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
