#pragma once

#include <memory>
#include <optional>

#include "core/models/mail.h"
#include "notify/dock_badge.h"
#include "notify/inbox_fetch.h"
#include "notify/watch_state.h"
#include "notify/watcher.h"

namespace zem::notify {

// A message as the mail watcher compares it: news when it first appears, unread, from its sender.
std::optional<Sighting> MailSighting(const models::MessageSummary& message);

// New mail in the inbox, announced with MailNotification and counted on `badge`.
WatchSubject MailSubject(InboxFetch fetch, std::shared_ptr<DockBadge> badge);

}  // namespace zem::notify
