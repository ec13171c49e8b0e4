#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zem::notify {

// One entry of a watched list, reduced to what tells whether it is news.
struct Sighting {
  std::string key;
  // Changes when the entry has something new to say (a discussion's latest comment's time). An entry
  // that is news only when it first appears (a message) uses its key. An entry absent from the last list
  // counts as having had the empty version there.
  std::string version;
  bool unread = false;
  // The address of whoever wrote the entry or its latest part.
  std::string author;

  bool operator==(const Sighting&) const = default;
};

// What a session's watcher remembers between looks: the version of every entry of the last list.
class WatchState {
 public:
  // The positions in `list` of the entries that count as news: at a version other than the one the last
  // list had (empty when absent), unread, and not written by `own` (letter case ignored); none at the first
  // look, which only learns the list. The list becomes the known one. The result runs from the list's last
  // entry to its first.
  std::vector<size_t> fresh(const std::vector<Sighting>& list, std::string_view own);

  bool primed() const;

 private:
  mutable std::mutex mu_;
  std::unordered_map<std::string, std::string> versions_;
  bool primed_ = false;
};

}  // namespace zem::notify
