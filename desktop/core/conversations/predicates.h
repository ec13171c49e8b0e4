#pragma once

#include <string>
#include <string_view>

#include "core/models/mail.h"
#include "core/models/people.h"

// Small questions about server records that several parts of the program ask.
namespace zem::conversations {

inline constexpr std::string_view kSeenFlag = "\\Seen";
inline constexpr std::string_view kFlaggedFlag = "\\Flagged";

// A message without "\Seen" (flags compared exactly) is unread.
bool IsUnread(const models::MessageSummary& m);
// A message carrying "\Flagged" is starred.
bool IsStarred(const models::MessageSummary& m);
// A smart label is a saved search: its query is not blank.
bool IsSmart(const models::MailLabel& label);
// The display name when it is not blank (returned untrimmed), otherwise the address.
const std::string& Name(const models::User& user);

}  // namespace zem::conversations
