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

std::string_view BaseSubjectView(std::string_view subject) {
  std::string_view s = text::TrimSpace(subject);
  // Every prefix starts with an r or an f (no other character folds to them), so most subjects skip the
  // regex engine's per-call setup.
  const bool mayHavePrefix = !s.empty() && (s[0] == 'r' || s[0] == 'R' || s[0] == 'f' || s[0] == 'F');
  re2::StringPiece prefix;
  if (mayHavePrefix && replyPrefixes().Match(s, 0, s.size(), RE2::ANCHOR_START, &prefix, 1)) {
    s.remove_prefix(prefix.size());
  }
  return text::TrimSpace(s);
}

std::string BaseSubject(std::string_view subject) {
  return std::string(BaseSubjectView(subject));
}

}  // namespace zem::conversations
