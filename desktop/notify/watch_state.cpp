/*
 * Finds the news in a list by comparing it with the versions kept from the last one, then replaces
 * those, all under one lock.
 */
#include "notify/watch_state.h"

#include "core/common/unicode.h"

namespace zem::notify {

std::vector<size_t> WatchState::fresh(const std::vector<Sighting>& list, std::string_view own) {
  const std::string own_lower = text::ToLower(own);
  std::lock_guard lk(mu_);
  std::unordered_map<std::string, std::string> seen;
  std::vector<size_t> out;
  for (size_t i = list.size(); i-- > 0;) {
    const Sighting& s = list[i];
    // Recorded before the filters, so read and own entries are remembered too. If a key repeats,
    // the version nearest the front stays.
    seen[s.key] = s.version;
    if (!primed_ || !s.unread) continue;
    const auto was = versions_.find(s.key);
    if ((was == versions_.end() ? std::string_view() : std::string_view(was->second)) == s.version) continue;
    if (text::ToLower(s.author) == own_lower) continue;
    out.push_back(i);
  }
  versions_ = std::move(seen);
  primed_ = true;
  return out;
}

bool WatchState::primed() const {
  std::lock_guard lk(mu_);
  return primed_;
}

}  // namespace zem::notify
