#include "core/text/plain_text.h"

#include <re2/re2.h>

#include "core/common/unicode.h"

namespace zem::text {
namespace {

struct Patterns {
  RE2 script{R"((?is)<script\b[^>]*>.*?</script\s*>)"};
  RE2 style{R"((?is)<style\b[^>]*>.*?</style\s*>)"};
  RE2 head{R"((?is)<head\b[^>]*>.*?</head\s*>)"};
  RE2 lineBreak{R"((?i)<br\s*/?>)"};
  RE2 blockEnd{R"((?i)</(p|div|h[1-6]|li|tr|blockquote)\s*>)"};
  RE2 tag{R"((?s)<[^>]*>)"};
  RE2 trailingBlanks{"[ \t]+\n"};
  RE2 blankLines{"\n{3,}"};
};

const Patterns& patterns() {
  static const Patterns p;
  return p;
}

// Registered at start so the patterns compile once, before the first message is shown.
[[maybe_unused]] const bool compiledAtStart = (patterns(), true);

struct Entity {
  std::string_view name;
  char value;
};
constexpr Entity kEntities[] = {
    {"&nbsp;", ' '}, {"&amp;", '&'},  {"&lt;", '<'},    {"&gt;", '>'},
    {"&quot;", '"'}, {"&#39;", '\''}, {"&apos;", '\''},
};

// One left-to-right pass, so "&amp;lt;" gives "&lt;" and never "<". Works in place: every
// entity is longer than the character it stands for.
void decodeEntities(std::string& s) {
  size_t out = s.find('&');
  if (out == std::string::npos) return;
  size_t in = out;
  while (in < s.size()) {
    if (s[in] != '&') {
      s[out++] = s[in++];
      continue;
    }
    const std::string_view rest = std::string_view(s).substr(in);
    const Entity* hit = nullptr;
    for (const Entity& e : kEntities) {
      if (rest.starts_with(e.name)) {
        hit = &e;
        break;
      }
    }
    s[out++] = hit ? hit->value : '&';
    in += hit ? hit->name.size() : 1;
  }
  s.resize(out);
}

// Replaces every match of `re` in `s`, leftmost first, like RE2::GlobalReplace, but builds the
// result in `scratch` and swaps, so the passes over a large body reuse two buffers instead of
// growing a new string each time.
void replaceAll(std::string& s, const RE2& re, std::string_view with, std::string& scratch) {
  const re2::StringPiece text(s);
  re2::StringPiece m;
  size_t p = 0;
  bool any = false;
  while (p <= text.size() && re.Match(text, p, text.size(), RE2::UNANCHORED, &m, 1)) {
    if (!any) {
      scratch.clear();
      scratch.reserve(s.size());
      any = true;
    }
    const size_t at = static_cast<size_t>(m.data() - text.data());
    scratch.append(s, p, at - p);
    scratch.append(with);
    p = at + m.size();
    if (m.empty()) {  // step over one byte so an empty match cannot repeat forever
      if (p < s.size()) scratch.push_back(s[p]);
      ++p;
    }
  }
  if (!any) return;
  if (p < s.size()) scratch.append(s, p);
  s.swap(scratch);
}

// TrimSpace scans the whole text to find its end; a body is trimmed by looking only at the
// run of white-space or non-ASCII bytes at its end.
void trimInPlace(std::string& s) {
  size_t tail = s.size();
  while (tail > 0) {
    const auto b = static_cast<unsigned char>(s[tail - 1]);
    if (b < 0x80 && !IsSpace(b)) break;
    --tail;
  }
  s.resize(tail + TrimRightSpace(std::string_view(s).substr(tail)).size());
  s.erase(0, s.size() - TrimLeftSpace(s).size());
}

}  // namespace

std::string PlainText(std::string_view html) {
  if (html.empty()) return "";
  const Patterns& p = patterns();
  std::string s(html);
  std::string scratch;
  replaceAll(s, p.script, "", scratch);
  replaceAll(s, p.style, "", scratch);
  replaceAll(s, p.head, "", scratch);
  replaceAll(s, p.lineBreak, "\n", scratch);
  replaceAll(s, p.blockEnd, "\n", scratch);
  replaceAll(s, p.tag, "", scratch);
  decodeEntities(s);
  replaceAll(s, p.trailingBlanks, "\n", scratch);
  replaceAll(s, p.blankLines, "\n\n", scratch);
  trimInPlace(s);
  return s;
}

}  // namespace zem::text
