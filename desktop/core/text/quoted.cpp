/*
 * Splits a plain-text body into the sender's words and the quoted tail. SplitQuoted turns CRLF
 * into LF, cuts the result into line views, looks from the top for the first marker and trims the
 * text on both sides of it. The views point into the normalised string, so that string must
 * outlive them.
 */
#include "core/text/quoted.h"

#include <re2/re2.h>

#include "core/common/unicode.h"

namespace zem::text {
namespace {

struct Patterns {
  // Case-sensitive, with at least one character needed before "wrote:", so "On wrote:" does not
  // match.
  RE2 attribution{"^On .+wrote:$"};
  RE2 separator{R"((?i)^-{2,}\s*(Original Message|Forwarded message)\s*-{2,}$)"};
};

const Patterns& patterns() {
  static const Patterns p;
  return p;
}

[[maybe_unused]] const bool compiledAtStart = (patterns(), true);

bool quotedOrBlank(std::string_view line) {
  const std::string_view t = TrimSpace(line);
  return t.empty() || t.front() == '>';
}

std::string normaliseLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A carriage return is dropped only before a line feed; a lone one stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

// Never returns an empty list: "" gives one empty line, and "a\n" gives "a" and "".
std::vector<std::string_view> splitLines(std::string_view s) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (;;) {
    const size_t nl = s.find('\n', start);
    if (nl == std::string_view::npos) {
      lines.push_back(s.substr(start));
      return lines;
    }
    lines.push_back(s.substr(start, nl - start));
    start = nl + 1;
  }
}

// The lines [from, to) of `s` as they stand in it, without copying them apart and joining.
std::string_view span(std::string_view s, const std::vector<std::string_view>& lines, size_t from,
                      size_t to) {
  // Needs from < to, and views that point into `s`, since the offsets come from comparing their
  // addresses.
  const char* begin = lines[from].data();
  const char* end = lines[to - 1].data() + lines[to - 1].size();
  return s.substr(static_cast<size_t>(begin - s.data()), static_cast<size_t>(end - begin));
}

}  // namespace

bool allQuoted(const std::vector<std::string_view>& lines) {
  for (std::string_view line : lines) {
    if (!quotedOrBlank(line)) return false;
  }
  return true;
}

QuotedSplit SplitQuoted(std::string_view text) {
  const std::string normal = normaliseLineEnds(text);
  const std::vector<std::string_view> lines = splitLines(normal);
  const Patterns& p = patterns();

  // quotedToEnd[i]: every line from i to the last is quoted or blank. Computed once from the
  // bottom so that a long reply stays linear.
  std::vector<bool> quotedToEnd(lines.size() + 1, true);
  for (size_t i = lines.size(); i-- > 0;) quotedToEnd[i] = quotedToEnd[i + 1] && quotedOrBlank(lines[i]);

  size_t cut = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view t = TrimSpace(lines[i]);
    // An attribution or separator cuts whatever follows it; a ">" line cuts only when nothing
    // unquoted comes later.
    if (RE2::PartialMatch(t, p.attribution) || RE2::PartialMatch(t, p.separator) ||
        (!t.empty() && t.front() == '>' && quotedToEnd[i])) {
      cut = i;
      break;
    }
  }
  if (cut == lines.size() || cut == 0) return {std::string(TrimSpace(normal)), ""};

  const std::string_view visible = TrimSpace(span(normal, lines, 0, cut));
  // With only blank lines above the marker, the normalised text is returned whole and untrimmed.
  if (visible.empty()) return {normal, ""};
  return {std::string(visible), std::string(TrimSpace(span(normal, lines, cut, lines.size())))};
}

}  // namespace zem::text
