#pragma once

#include <cstdint>
#include <optional>

#include "core/models/discussions.h"
#include "notify/watch_state.h"
#include "notify/watcher.h"

namespace zem::discussions {

// Reads the user's discussion inbox: the list with inbox true and limit 20; a 403 reads as empty.
using DiscussionFetch = notify::ListRead<models::DiscussionSummary>;
inline constexpr int64_t kDiscussionListLimit = 20;

// A discussion as the comment watcher compares it: news when its latest comment changes, by that
// comment's author. One without a latest comment is neither remembered nor announced.
std::optional<notify::Sighting> DiscussionSighting(const models::DiscussionSummary& discussion);

// New comments by others on unread discussions, announced with CommentNotification; the badge leaves
// them alone.
notify::WatchSubject DiscussionSubject(DiscussionFetch fetch);

}  // namespace zem::discussions
