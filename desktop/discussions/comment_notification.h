#pragma once

#include <vector>

#include "core/accounts/account.h"
#include "core/models/discussions.h"
#include "platform/notifier.h"

namespace zem::discussions {

// One notification for one or more newly commented discussions of `account`, as `commented` returned
// them (the list's last entry first); each must have a latest comment. `severalAccounts` appends the
// account's address to the title. Pure: the caller sends it.
platform::Notification CommentNotification(const accounts::Account& account,
                                           const std::vector<models::DiscussionSummary>& commented,
                                           bool severalAccounts);

}  // namespace zem::discussions
