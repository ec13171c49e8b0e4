/*
 * Plugs discussions into the generic list watcher by giving it a fetch, a function that reduces a
 * discussion to its ID, comment time stamp, unread flag and author address, and the notification
 * builder.
 */
#include "discussions/discussion_subject.h"

#include <utility>

#include "discussions/comment_notification.h"

namespace zem::discussions {

std::optional<notify::Sighting> DiscussionSighting(const models::DiscussionSummary& discussion) {
  if (!discussion.LatestComment) return std::nullopt;
  const models::LatestComment& latest = *discussion.LatestComment;
  return notify::Sighting{discussion.ID, latest.CreatedAt, discussion.Unread, latest.Author.Email};
}

notify::WatchSubject DiscussionSubject(DiscussionFetch fetch) {
  return notify::ListSubject<models::DiscussionSummary>(std::move(fetch), DiscussionSighting,
                                                        CommentNotification);
}

}  // namespace zem::discussions
