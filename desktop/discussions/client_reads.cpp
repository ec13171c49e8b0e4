/*
 * Reads the inbox discussion list, directly or through a stored function.
 */
#include "discussions/client_reads.h"

#include <utility>

#include "core/discussions/discussions.h"

namespace zem::discussions {

Result<std::vector<models::DiscussionSummary>> InboxDiscussions(client::Client& c, const Context& ctx) {
  return Discussions(c, ctx, true, kDiscussionListLimit);
}

DiscussionFetch DiscussionFetchFor(std::shared_ptr<client::Client> client) {
  // Owning the shared pointer keeps the client alive as long as the function.
  return [client = std::move(client)](const Context& ctx) { return InboxDiscussions(*client, ctx); };
}

}  // namespace zem::discussions
