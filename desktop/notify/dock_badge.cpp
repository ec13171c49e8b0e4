/*
 * Keeps a running count under one mutex and redraws the badge from inside the lock, turning the
 * count into a label and an empty label into a removal. A surface error goes to the log and leaves
 * the count as it is.
 */
#include "notify/dock_badge.h"

#include <utility>

namespace zem::notify {

std::string badgeLabel(int64_t unseen) {
  if (unseen <= 0) return "";
  if (unseen >= 100) return "99+";
  return std::to_string(unseen);
}

DockBadge::DockBadge(std::shared_ptr<platform::BadgeSurface> dock, LogSink log)
    : dock_(std::move(dock)), log_(std::move(log)) {}

void DockBadge::SetDock(std::shared_ptr<platform::BadgeSurface> dock) {
  std::lock_guard lk(mu_);
  // Nothing is drawn here: a count gathered earlier appears with the next add.
  dock_ = std::move(dock);
}

void DockBadge::add(int64_t n) {
  std::lock_guard lk(mu_);
  unseen_ += n;
  showLocked();
}

void DockBadge::clear() {
  std::lock_guard lk(mu_);
  if (unseen_ == 0) return;
  unseen_ = 0;
  showLocked();
}

int64_t DockBadge::unseen() const {
  std::lock_guard lk(mu_);
  return unseen_;
}

// The caller must hold mu_, which a std::mutex does not let the same thread take twice.
void DockBadge::showLocked() {
  if (!dock_) return;
  std::string label = badgeLabel(unseen_);
  Status shown = label.empty() ? dock_->Remove() : dock_->SetText(label);
  if (!shown.ok()) Log(log_, "badge: " + shown.error().text());
}

}  // namespace zem::notify
