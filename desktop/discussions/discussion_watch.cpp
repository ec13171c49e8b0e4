/*
 * Compares each list with the time stamps kept from the one before, returns what is new and
 * replaces the kept stamps under the same lock.
 */
#include "discussions/discussion_watch.h"

#include "core/common/unicode.h"

namespace zem::discussions {

std::vector<models::DiscussionSummary> DiscussionWatch::commented(
    const std::vector<models::DiscussionSummary>& list, std::string_view own) {
  const std::string own_lower = text::ToLower(own);
  std::lock_guard lk(mu_);
  std::map<std::string, std::string> seen;
  std::vector<models::DiscussionSummary> out;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (!it->LatestComment) continue;
    const std::string& stamp = it->LatestComment->CreatedAt;
    // Recorded before the filters below, so a comment skipped as read, own or part of the first
    // look is not announced later.
    seen[it->ID] = stamp;
    if (!primed_ || !it->Unread) continue;
    auto was = latest_.find(it->ID);
    // An unknown discussion counts as having an empty stamp, so its first comment is news.
    if ((was == latest_.end() ? std::string() : was->second) == stamp) continue;
    if (text::ToLower(it->LatestComment->Author.Email) == own_lower) continue;
    out.push_back(*it);
  }
  // Replaced, not merged: a discussion missing from this list is forgotten.
  latest_ = std::move(seen);
  primed_ = true;
  return out;
}

bool DiscussionWatch::primed() const {
  std::lock_guard lk(mu_);
  return primed_;
}

}  // namespace zem::discussions
