/*
 * Turns a batch of newly commented discussions into one notification. A batch of one gives the
 * author, the subject with the comment text, and the discussion's ID; a larger batch gives a count
 * and the authors' first names.
 */
#include "discussions/comment_notification.h"

#include <algorithm>
#include <string>

#include "core/address/address.h"
#include "core/common/unicode.h"
#include "notify/mail_notification.h"
#include "notify/notifier_slot.h"

namespace zem::discussions {

namespace {

// The fallback is static, so the returned reference outlives the call, and a discussion without a
// comment yields blank fields.
const models::LatestComment& latest(const models::DiscussionSummary& d) {
  static const models::LatestComment none;
  return d.LatestComment ? *d.LatestComment : none;
}

}  // namespace

platform::Notification CommentNotification(const accounts::Account& account,
                                           const std::vector<models::DiscussionSummary>& commented,
                                           bool severalAccounts) {
  platform::Notification n;
  n.id = notify::NewNotificationID();
  n.thread_id = account.ID;
  n.data[notify::kDataAccount] = account.ID;
  if (commented.size() == 1) {
    const models::DiscussionSummary& d = commented.front();
    n.title = latest(d).Author.Name();
    // Trimming after joining also drops the newline when the subject or the body is blank.
    n.body = std::string(text::TrimSpace(d.Subject + "\n" + latest(d).Body));
    n.data[notify::kDataDiscussion] = d.ID;
  } else {
    std::vector<std::string> names;
    // The batch runs from the list's last entry to its first, so walking it backwards restores
    // list order.
    for (auto it = commented.rbegin(); it != commented.rend(); ++it) {
      std::string first = address::FirstName(latest(*it).Author.Name());
      if (std::find(names.begin(), names.end(), first) == names.end()) names.push_back(std::move(first));
    }
    n.title = std::to_string(commented.size()) + " new comments";
    for (size_t i = 0; i < names.size(); ++i) n.body += (i ? ", " : "") + names[i];
  }
  if (severalAccounts) n.title += notify::kAccountSeparator + account.Email;
  return n;
}

}  // namespace zem::discussions
