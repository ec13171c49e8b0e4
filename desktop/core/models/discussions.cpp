/*
 * Picks the text to show for a person by one shared rule: a DisplayName of only blanks trims to
 * nothing and gives way to the email.
 */
#include "core/models/discussions.h"

#include <string_view>

#include "core/common/unicode.h"

namespace zem::models {
namespace {

std::string displayOrAddress(std::string_view displayName, const std::string& email) {
  const std::string_view trimmed = zem::text::TrimSpace(displayName);
  return trimmed.empty() ? email : std::string(trimmed);
}

}  // namespace

std::string DiscussionPerson::Name() const {
  return displayOrAddress(DisplayName, Email);
}

std::string DirectoryEntry::Name() const {
  return displayOrAddress(DisplayName, Email);
}

}  // namespace zem::models
