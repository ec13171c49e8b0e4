#pragma once

#include <memory>
#include <vector>

#include "core/client/client.h"
#include "core/common/context.h"
#include "core/common/result.h"
#include "core/models/discussions.h"
#include "discussions/discussion_subject.h"

namespace zem::discussions {

// The user's discussion inbox as the service's Discussions operation and the watcher read it: inbox
// true, limit 20; a refusal (403) reads as an empty list.
Result<std::vector<models::DiscussionSummary>> InboxDiscussions(client::Client& c, const Context& ctx);

// The watcher's read over a session's client.
DiscussionFetch DiscussionFetchFor(std::shared_ptr<client::Client> client);

}  // namespace zem::discussions
