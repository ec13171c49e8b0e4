/*
 * Wraps a client in a function that reads the first inbox page and returns its messages or the
 * request's error.
 */
#include "notify/inbox_fetch.h"

#include <utility>

#include "core/api/mail.h"
#include "core/models/mailbox_names.h"

namespace zem::notify {

InboxFetch InboxFetchFor(std::shared_ptr<client::Client> client) {
  // The closure shares ownership, so the client lives as long as any copy of the fetch.
  return [client = std::move(client)](const Context& ctx) -> Result<std::vector<models::MessageSummary>> {
    auto page = api::Messages(*client, ctx, models::kInbox, 0, kInboxPageSize, "");
    if (!page.ok()) return std::move(page).error();
    return std::move(page->Messages);
  };
}

}  // namespace zem::notify
