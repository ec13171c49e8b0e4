/*
 * Answers yes-or-no questions about messages and labels from their flags and query, and picks the
 * name to show for a user.
 */
#include "core/conversations/predicates.h"

#include <algorithm>

#include "core/common/unicode.h"

namespace zem::conversations {
namespace {

bool contains(const std::vector<std::string>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

bool IsUnread(const models::MessageSummary& m) {
  return !contains(m.Flags, kSeenFlag);
}

bool IsStarred(const models::MessageSummary& m) {
  return contains(m.Flags, kFlaggedFlag);
}

bool IsSmart(const models::MailLabel& label) {
  return !text::IsBlank(label.Query);
}

// The result refers into `user`, so it must not outlive that object.
const std::string& Name(const models::User& user) {
  return text::IsBlank(user.DisplayName) ? user.Email : user.DisplayName;
}

}  // namespace zem::conversations
