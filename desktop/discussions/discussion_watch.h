#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/discussions.h"

namespace zem::discussions {

// What the discussion watcher remembers between looks: for each discussion of the last list that had a
// latest comment, that comment's time stamp.
class DiscussionWatch {
 public:
  // The discussions of `list` whose latest comment is new since the last look, unread and not written by
  // `own` (letter case ignored); none at the first look, which only learns the list. Discussions
  // without a latest comment are neither kept nor announced. The result runs from the list's last
  // entry to its first.
  std::vector<models::DiscussionSummary> commented(const std::vector<models::DiscussionSummary>& list,
                                                   std::string_view own);

  bool primed() const;

 private:
  mutable std::mutex mu_;
  std::map<std::string, std::string> latest_;
  bool primed_ = false;
};

}  // namespace zem::discussions
