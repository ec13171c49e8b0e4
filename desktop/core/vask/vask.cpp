/*
 * Makes and recognises meeting links, and updates the join line in an event's notes to suit its
 * location. A VaskLinks object holds a base URL and the pattern built from it; the free functions
 * share one instance for the base URL of the build. Description relies on IsLink both to accept
 * the location and to find the join lines to drop.
 */
#include "core/vask/vask.h"

#include <openssl/rand.h>

#include <array>
#include <iterator>
#include <vector>

#include "core/common/unicode.h"
#include "zem/build_settings.h"

namespace zem::vask {
namespace {

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";
// Bytes at or above this are redrawn, so that every letter is equally likely.
constexpr unsigned kUniformLimit = 256 - 256 % 26;  // 234

const VaskLinks& links() {
  static const VaskLinks l(zem::build::kMeetingBaseURL);
  return l;
}

[[maybe_unused]] const bool compiledAtStart = (links(), true);

std::string linkPattern(const std::string& base) {
  std::string p = "^";
  // Quoting makes a dot in the host match only a dot.
  p += RE2::QuoteMeta(base);
  p += "/[a-z]{3}-[a-z]{4}-[a-z]{3}$";
  return p;
}

std::vector<std::string_view> splitLines(std::string_view s) {
  std::vector<std::string_view> lines;
  for (;;) {
    const size_t nl = s.find('\n');
    lines.push_back(s.substr(0, nl));
    if (nl == std::string_view::npos) return lines;
    s.remove_prefix(nl + 1);
  }
}

}  // namespace

// Members are initialised in order of declaration, so base_ must stay declared before pattern_,
// which reads it.
VaskLinks::VaskLinks(std::string baseURL) : base_(std::move(baseURL)), pattern_(linkPattern(base_)) {}

Result<std::string> VaskLinks::NewLink(const RandomBytes& random) const {
  std::string link = base_ + "/";
  std::array<unsigned char, 16> pool{};
  // Starting at the end of the pool makes the first letter trigger a fill.
  size_t used = pool.size();
  constexpr int kGroups[] = {3, 4, 3};
  for (size_t g = 0; g < std::size(kGroups); ++g) {
    if (g > 0) link.push_back('-');
    // `i` moves on only when a letter is accepted, so a redrawn byte does not shorten the group.
    for (int i = 0; i < kGroups[g];) {
      if (used == pool.size()) {
        if (!random(pool.data(), pool.size())) {
          return Error::Failed("Couldn’t make a meeting link: the system’s secure random source failed.");
        }
        used = 0;
      }
      const unsigned b = pool[used++];
      if (b >= kUniformLimit) continue;
      link.push_back(kLetters[b % 26]);
      ++i;
    }
  }
  return link;
}

bool VaskLinks::IsLink(std::string_view text) const {
  return RE2::PartialMatch(text::TrimSpace(text), pattern_);
}

std::string VaskLinks::Description(std::string_view notes, std::string_view location) const {
  const std::string_view loc = text::TrimSpace(location);
  std::string wanted;
  if (IsLink(loc)) wanted = std::string(kJoinPrefix).append(loc);

  const std::vector<std::string_view> lines = splitLines(notes);
  // An exact join line anywhere returns the notes untouched, even when older join lines stand
  // beside it.
  if (!wanted.empty()) {
    for (std::string_view line : lines) {
      if (line == wanted) return std::string(notes);
    }
  }

  std::string kept;
  bool dropped = false, first = true;
  for (std::string_view line : lines) {
    if (line.starts_with(kJoinPrefix) && IsLink(line.substr(kJoinPrefix.size()))) {
      dropped = true;
      continue;
    }
    // Testing `first` rather than whether `kept` is empty preserves empty lines at the top of the
    // notes.
    if (!first) kept.push_back('\n');
    kept.append(line);
    first = false;
  }
  std::string body = dropped ? trimEnd(kept) : std::string(notes);

  if (wanted.empty()) return body;
  if (text::TrimSpace(body).empty()) return wanted;
  return trimEnd(body) + "\n\n" + wanted;
}

Result<std::string> NewVaskLink() {
  // RAND_bytes can return -1 as well as 0 on failure, so a plain truth test would not do.
  return links().NewLink(
      [](unsigned char* out, size_t n) { return RAND_bytes(out, static_cast<int>(n)) == 1; });
}

bool IsVaskLink(std::string_view text) {
  return links().IsLink(text);
}

std::string VaskDescription(std::string_view notes, std::string_view location) {
  return links().Description(notes, location);
}

bool isSpace(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

std::string trimEnd(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && isSpace(s[end - 1])) --end;
  return std::string(s.substr(0, end));
}

}  // namespace zem::vask
