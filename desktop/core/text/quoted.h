#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/models/schema.h"

namespace zem::text {

// A plain-text body cut into what the sender wrote and the quoted tail below it.
struct QuotedSplit {
  std::string Visible;
  std::string Quoted;  // empty when no tail was found
  bool operator==(const QuotedSplit&) const = default;

  static constexpr auto fields() {
    using models::Key;
    return std::tuple{Key("visible", &QuotedSplit::Visible), Key("quoted", &QuotedSplit::Quoted)};
  }
};

// Finds the tail: an attribution line ("On … wrote:"), a forward or original-message separator,
// or a run of "> " lines (blank lines allowed) that lasts to the end.
QuotedSplit SplitQuoted(std::string_view text);

// True when every line, trimmed of white space, is empty or begins with ">".
bool allQuoted(const std::vector<std::string_view>& lines);

}  // namespace zem::text
