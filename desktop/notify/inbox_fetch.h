#pragma once

#include <memory>

#include "core/client/client.h"
#include "notify/inbox_watcher.h"

namespace zem::notify {

// The inbox watcher's read over a session's client: `Messages` of "INBOX", offset 0, limit 25, no peer.
InboxFetch InboxFetchFor(std::shared_ptr<client::Client> client);

}  // namespace zem::notify
