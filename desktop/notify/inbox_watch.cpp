/*
 * Finds new mail by comparing a page with the identifiers of the page read before it.
 */
#include "notify/inbox_watch.h"

#include "core/address/address.h"
#include "core/common/unicode.h"
#include "core/conversations/predicates.h"

namespace zem::notify {

std::vector<models::MessageSummary> InboxWatch::arrived(const std::vector<models::MessageSummary>& page,
                                                        std::string_view own) {
  const std::string own_lower = text::ToLower(own);
  std::lock_guard lk(mu_);
  std::unordered_set<std::string> seen;
  std::vector<models::MessageSummary> out;
  for (auto it = page.rbegin(); it != page.rend(); ++it) {
    // Recorded ahead of the filters, so a read message that is later marked unread is already
    // known and not announced.
    seen.insert(it->ID);
    if (!primed_ || known_.contains(it->ID) || !conversations::IsUnread(*it)) continue;
    if (text::ToLower(address::ParseAddressView(it->From).Email) == own_lower) continue;
    out.push_back(*it);
  }
  // Replacing the set instead of merging keeps it to one page.
  known_ = std::move(seen);
  // A flag of its own is needed because an empty first page also counts as a look.
  primed_ = true;
  return out;
}

bool InboxWatch::primed() const {
  std::lock_guard lk(mu_);
  return primed_;
}

}  // namespace zem::notify
