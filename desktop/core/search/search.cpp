/*
 * Splits the search text into words to find the one being typed, and rebuilds the text when an
 * address or chip is picked. PartialSearch and CompleteSearch must agree that a trailing blank
 * means no word is in progress; otherwise a finished word would be replaced.
 */
#include "core/search/search.h"

#include <array>

#include "core/common/unicode.h"

namespace zem::search {
namespace {

constexpr std::array<std::string_view, 2> kPersonOperators = {"from", "to"};
constexpr std::array<std::string_view, 4> kChips = {"to:", "from:", "has:attachment", "is:unread"};

bool isPersonOperator(std::string_view op) {
  for (std::string_view p : kPersonOperators) {
    if (op == p) return true;
  }
  return false;
}

std::string_view trimHyphens(std::string_view s) {
  const size_t start = s.find_first_not_of('-');
  if (start == std::string_view::npos) return {};
  return s.substr(start, s.find_last_not_of('-') - start + 1);
}

}  // namespace

SearchPartial PartialSearch(std::string_view query) {
  if (query.empty() || query.back() == ' ') return {};
  const std::vector<std::string_view> words = text::Fields(query);
  if (words.empty()) return {};
  const std::string_view last = words.back();
  const size_t colon = last.find(':');
  // Case and outer hyphens are ignored, so "-From:an" gives "from" and "an". Other operators fall
  // through and the whole word becomes the term: "is:un" stays "is:un".
  if (colon != std::string_view::npos) {
    const std::string op(trimHyphens(text::ToLower(last.substr(0, colon))));
    if (isPersonOperator(op)) return {op, std::string(last.substr(colon + 1))};
  }
  return {"", std::string(last)};
}

std::string CompleteSearch(std::string_view query, std::string_view op, std::string_view address) {
  std::vector<std::string_view> words = text::Fields(query);
  std::string chip;
  chip.append(op).append(":").append(address);
  // For "is:unread from:an" the unfinished "from:an" is dropped before the chip is added; with a
  // trailing blank both words stay.
  if (!query.empty() && query.back() != ' ' && !words.empty()) words.pop_back();
  std::string out;
  for (std::string_view w : words) out.append(w).append(" ");
  return out + chip;
}

std::string AppendSearchChip(std::string_view chip, std::string_view query) {
  const std::string_view trimmed = text::TrimSpace(query);
  std::string out;
  if (!trimmed.empty()) out.append(trimmed).append(" ");
  out.append(chip);
  if (chip.empty() || chip.back() != ':') out.push_back(' ');
  return out;
}

std::vector<std::string> SearchChips() {
  return {kChips.begin(), kChips.end()};
}

}  // namespace zem::search
