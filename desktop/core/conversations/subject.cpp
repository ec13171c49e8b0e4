#include "core/conversations/subject.h"

#include <re2/re2.h>

#include "core/common/unicode.h"

namespace zem::conversations {
namespace {

const RE2& replyPrefixes() {
  static const RE2 re(R"((?i)^((re|fwd?)\s*:\s*)+)");
  return re;
}

// Settles plain ASCII ends without decoding (the common case); other ends take the Unicode trim.
std::string_view trim(std::string_view s) {
  const auto asciiSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!s.empty() && asciiSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && asciiSpace(s.back())) s.remove_suffix(1);
  if (!s.empty() &&
      (static_cast<unsigned char>(s.front()) >= 0x80 || static_cast<unsigned char>(s.back()) >= 0x80)) {
    return text::TrimSpace(s);
  }
  return s;
}

}  // namespace

std::string_view BaseSubjectView(std::string_view subject) {
  std::string_view s = trim(subject);
  // Every prefix starts with an r or an f (no other character folds to them), so most subjects skip the
  // regex engine's per-call setup.
  const bool mayHavePrefix = !s.empty() && (s[0] == 'r' || s[0] == 'R' || s[0] == 'f' || s[0] == 'F');
  re2::StringPiece prefix;
  if (mayHavePrefix && replyPrefixes().Match(s, 0, s.size(), RE2::ANCHOR_START, &prefix, 1)) {
    s.remove_prefix(prefix.size());
  }
  return trim(s);
}

std::string BaseSubject(std::string_view subject) {
  return std::string(BaseSubjectView(subject));
}

}  // namespace zem::conversations
