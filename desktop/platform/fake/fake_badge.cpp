/*
 * Records each badge call and answers with a scripted status, under one mutex.
 */
#include "platform/fake/fake_badge.h"

namespace zem::platform {

Status FakeBadge::SetText(std::string_view text) {
  std::lock_guard lock(mu_);
  calls_.push_back("set:" + std::string(text));
  // A failed call is recorded but leaves the shown text as it was, so Calls() and Shown() can
  // differ on purpose.
  if (result_.ok()) shown_ = std::string(text);
  return result_;
}

Status FakeBadge::Remove() {
  std::lock_guard lock(mu_);
  calls_.push_back("remove");
  if (result_.ok()) shown_.reset();
  return result_;
}

void FakeBadge::SetResult(Status result) {
  std::lock_guard lock(mu_);
  result_ = std::move(result);
}

std::vector<std::string> FakeBadge::Calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}

std::optional<std::string> FakeBadge::Shown() const {
  std::lock_guard lock(mu_);
  return shown_;
}

}  // namespace zem::platform
