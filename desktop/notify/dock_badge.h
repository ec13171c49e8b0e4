#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/common/log.h"
#include "platform/badge_surface.h"

namespace zem::notify {

// The badge text for a count: empty for zero or less, the number up to 99, then "99+".
std::string badgeLabel(int64_t unseen);

// The count of new messages announced since the window last had the focus, shown on the taskbar
// button. One per program, not tied to a session. The inbox watcher calls add; the window's focus
// handler calls clear. Its lock is held while the surface draws, so the last call's count is the one
// on show.
class DockBadge {
 public:
  // Without a surface the count is kept but nothing is shown.
  explicit DockBadge(std::shared_ptr<platform::BadgeSurface> dock = nullptr, LogSink log = {});

  // Set once by the entry point, before the window opens.
  void SetDock(std::shared_ptr<platform::BadgeSurface> dock);

  void add(int64_t n);
  // Leaves the surface alone when the count is already zero.
  void clear();
  int64_t unseen() const;

 private:
  void showLocked();

  mutable std::mutex mu_;
  std::shared_ptr<platform::BadgeSurface> dock_;
  LogSink log_;
  int64_t unseen_ = 0;
};

}  // namespace zem::notify
