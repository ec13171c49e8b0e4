/*
 * String helpers for subjects, address headers, previews, times and LIKE patterns. Address parsing
 * runs in two stages: ParseAddresses cuts a header into entries, and parseOne turns each one into
 * a name and a checked address. An entry that fails the check comes back with an empty email,
 * which tells the caller to drop it. Nothing is kept between calls except constant patterns and a
 * constant role list.
 */
#include "devserver/text_util.h"

#include <re2/re2.h>

#include <array>

#include "core/common/unicode.h"

namespace zem::devserver {

std::string BaseSubject(std::string_view subject) {
  // The pattern is anchored at the start, so the subject must be trimmed first. The outer + takes
  // a whole run of prefixes: " Re: FWD : Plan" becomes "Plan".
  static const RE2 prefixes(R"((?i)^((re|fwd?)\s*:\s*)+)");
  std::string s(text::TrimSpace(subject));
  RE2::Replace(&s, prefixes, "");
  return std::string(text::TrimSpace(s));
}

std::string ConversationKey(std::string_view subject) {
  return text::ToLower(BaseSubject(subject));
}

std::string Lower(std::string_view s) {
  return text::ToLower(s);
}

namespace {

Address parseOne(std::string_view part) {
  std::string_view p = text::TrimSpace(part);
  Address a;
  // Searching from the end leaves an earlier '<' as part of the name.
  size_t lt = p.rfind('<');
  size_t gt = p.rfind('>');
  if (lt != std::string_view::npos && gt != std::string_view::npos && gt > lt) {
    a.email = text::ToLower(text::TrimSpace(p.substr(lt + 1, gt - lt - 1)));
    std::string_view name = text::TrimSpace(p.substr(0, lt));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    a.name = std::string(text::TrimSpace(name));
  } else {
    a.email = text::ToLower(p);
  }
  if (!LooksLikeEmail(a.email)) return {};
  return a;
}

}  // namespace

std::vector<Address> ParseAddresses(std::string_view text) {
  std::vector<Address> out;
  bool quoted = false;
  int angle = 0;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    char c = i < text.size() ? text[i] : ',';
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '<') ++angle;
    if (!quoted && c == '>' && angle > 0) --angle;
    if ((c == ',' || c == ';') && !quoted && angle == 0) {
      Address a = parseOne(text.substr(start, i - start));
      if (!a.email.empty()) out.push_back(std::move(a));
      start = i + 1;
    }
  }
  return out;
}

Address FirstAddress(std::string_view text) {
  auto all = ParseAddresses(text);
  return all.empty() ? Address{} : all.front();
}

std::string FormatAddress(const Address& a) {
  if (a.name.empty()) return a.email;
  return a.name + " <" + a.email + ">";
}

bool LooksLikeEmail(std::string_view s) {
  size_t at = s.find('@');
  if (at == 0 || at == std::string_view::npos || at + 1 >= s.size()) return false;
  if (s.find('@', at + 1) != std::string_view::npos) return false;
  for (char c : s) {
    // Where char is signed, UTF-8 bytes above 0x7f would compare as negative without the cast and
    // be refused like control characters.
    if (static_cast<unsigned char>(c) <= ' ' || c == '<' || c == '>' || c == ',' || c == '"') return false;
  }
  return true;
}

std::string DomainOf(std::string_view email) {
  size_t at = email.find('@');
  return at == std::string_view::npos ? std::string() : text::ToLower(email.substr(at + 1));
}

bool IsRoleAddress(std::string_view email) {
  static const std::array<std::string_view, 18> roles = {
      "admin",         "billing",   "contact", "help",       "hello",   "info",
      "jobs",          "marketing", "news",    "newsletter", "noreply", "no-reply",
      "notifications", "office",    "sales",   "support",    "team",    "security"};
  // Without an '@', substr takes everything, so a bare "support" counts as a role too.
  size_t at = email.find('@');
  std::string local = text::ToLower(email.substr(0, at));
  for (auto r : roles) {
    if (local == r) return true;
  }
  return false;
}

std::string Snippet(std::string_view body_text, std::string_view body_html) {
  std::string src;
  if (!text::IsBlank(body_text)) {
    src = std::string(body_text);
  } else {
    // Each tag becomes a space rather than nothing, so "<p>a</p><p>b</p>" reads "a b" and not
    // "ab".
    static const RE2 tags(R"(<[^>]*>)");
    src = std::string(body_html);
    RE2::GlobalReplace(&src, tags, " ");
  }
  std::string out;
  bool space = false;
  for (char c : src) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      // White space is only noted here and written as one space before the next character, so the
      // preview neither starts nor ends with it.
      space = !out.empty();
      continue;
    }
    // Stop only at a character boundary, so a UTF-8 sequence is never cut in half.
    bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    if (out.size() >= 140 && !continuation) break;
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

std::string WireTime(absl::Time t) {
  return absl::FormatTime("%Y-%m-%dT%H:%M:%SZ", t, absl::UTCTimeZone());
}

std::optional<absl::Time> ParseTime(std::string_view text) {
  absl::Time t;
  std::string err;
  if (!absl::ParseTime(absl::RFC3339_full, std::string(text), &t, &err)) return std::nullopt;
  return t;
}

std::string LikeEscape(std::string_view s) {
  std::string out;
  for (char c : s) {
    // The backslash is escaped as well, since it is the escape character itself: "50%_a" becomes
    // "50\%\_a".
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace zem::devserver
