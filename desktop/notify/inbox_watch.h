#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/models/mail.h"

namespace zem::notify {

// What the inbox watcher remembers between looks: the identifiers of the last inbox page read.
class InboxWatch {
 public:
  // The messages of `page` that count as new mail: not on the previous page, unread and not sent from
  // `own` (letter case ignored); none at the first look, which only learns the page. The page becomes
  // the known one. The result runs from the page's last message to its first.
  std::vector<models::MessageSummary> arrived(const std::vector<models::MessageSummary>& page,
                                              std::string_view own);

  bool primed() const;

 private:
  mutable std::mutex mu_;
  std::unordered_set<std::string> known_;
  bool primed_ = false;
};

}  // namespace zem::notify
