#pragma once

#include <vector>

#include "core/accounts/account.h"
#include "core/models/mail.h"
#include "platform/notifier.h"

namespace zem::notify {

// The data keys a click hands back.
inline constexpr const char* kDataAccount = "account";
inline constexpr const char* kDataMessage = "message";
inline constexpr const char* kDataDiscussion = "discussion";

// The title suffix that tells accounts apart when the computer has several.
inline constexpr const char* kAccountSeparator = " \u00b7 ";

// One notification for one or more new messages of `account`, as `arrived` returned them (the page's
// last message first). `severalAccounts` appends the account's address to the title. Pure: the
// caller sends it.
platform::Notification MailNotification(const accounts::Account& account,
                                        const std::vector<models::MessageSummary>& messages,
                                        bool severalAccounts);

}  // namespace zem::notify
