#include "core/conversations/subject.h"

#include <re2/re2.h>

#include "core/common/unicode.h"

namespace zem::conversations {
namespace {

const RE2& replyPrefixes() {
  static const RE2 re(R"((?i)^((re|fwd?)\s*:\s*)+)");
  return re;
}

}  // namespace

std::string BaseSubject(std::string_view subject) {
  std::string_view s = text::TrimSpace(subject);
  re2::StringPiece prefix;
  if (replyPrefixes().Match(s, 0, s.size(), RE2::ANCHOR_START, &prefix, 1)) s.remove_prefix(prefix.size());
  return std::string(text::TrimSpace(s));
}

}  // namespace zem::conversations
