/*
 * Builds the text of a notification and the data a click on it hands back. One message gives its
 * sender, subject and snippet and travels along encoded; several give a count and a list of first
 * names. The account's ID is set in both cases, so the click can find its account.
 */
#include "notify/mail_notification.h"

#include <algorithm>
#include <string>

#include "core/address/address.h"
#include "core/common/unicode.h"
#include "core/models/json.h"
#include "core/models/mailbox_names.h"
#include "notify/notifier_slot.h"

namespace zem::notify {

platform::Notification MailNotification(const accounts::Account& account,
                                        const std::vector<models::MessageSummary>& messages,
                                        bool severalAccounts) {
  platform::Notification n;
  n.id = NewNotificationID();
  n.thread_id = account.ID;
  n.data[kDataAccount] = account.ID;
  if (messages.size() == 1) {
    // A copy, because the mailbox may be filled in below and the input is const.
    models::MessageSummary m = messages.front();
    address::Address from = address::ParseAddress(m.From);
    n.title = from.Name.empty() ? from.Email : from.Name;
    std::string body = (m.Subject.empty() ? std::string("(no subject)") : m.Subject) + "\n" + m.Snippet;
    // Trimming the joined text also removes the line break left by an empty snippet: "Plan\n"
    // becomes "Plan".
    n.body = std::string(text::TrimSpace(body));
    if (m.Mailbox.empty()) m.Mailbox = models::kInbox;
    n.data[kDataMessage] = models::Encode(m);
  } else {
    std::vector<std::string> names;
    // Walked backwards to undo the order of `arrived`, so the names follow the page from its top.
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
      address::Address from = address::ParseAddress(it->From);
      std::string first = address::FirstName(from.Name.empty() ? from.Email : from.Name);
      // A linear search keeps the names in order of first appearance, which a set would not
      // promise.
      if (std::find(names.begin(), names.end(), first) == names.end()) names.push_back(std::move(first));
    }
    n.title = std::to_string(messages.size()) + " new messages";
    for (size_t i = 0; i < names.size(); ++i) n.body += (i ? ", " : "") + names[i];
  }
  if (severalAccounts) n.title += kAccountSeparator + account.Email;
  return n;
}

}  // namespace zem::notify
