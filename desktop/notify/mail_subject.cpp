/*
 * Describes new mail to the generic list watcher: what to read, how to compare a message, how to
 * announce it and where to count it.
 */
#include "notify/mail_subject.h"

#include <utility>

#include "core/address/address.h"
#include "core/conversations/predicates.h"
#include "notify/mail_notification.h"

namespace zem::notify {

// Never returns nullopt: read messages and own mail are passed along too, with their unread state
// and sender address.
std::optional<Sighting> MailSighting(const models::MessageSummary& message) {
  return Sighting{message.ID, message.ID, conversations::IsUnread(message),
                  std::string(address::ParseAddressView(message.From).Email)};
}

WatchSubject MailSubject(InboxFetch fetch, std::shared_ptr<DockBadge> badge) {
  return ListSubject<models::MessageSummary>(std::move(fetch), MailSighting, MailNotification,
                                             std::move(badge));
}

}  // namespace zem::notify
