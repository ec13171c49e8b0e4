#pragma once

#include <cstdint>
#include <memory>

#include "core/client/client.h"
#include "core/models/mail.h"
#include "notify/watcher.h"

namespace zem::notify {

// Reads the first page of the inbox: the first 25 messages of "INBOX", no related messages.
using InboxFetch = ListRead<models::MessageSummary>;
inline constexpr int64_t kInboxPageSize = 25;

// The mail watcher's read over a session's client: `Messages` of "INBOX", offset 0, limit 25, no peer.
InboxFetch InboxFetchFor(std::shared_ptr<client::Client> client);

}  // namespace zem::notify
