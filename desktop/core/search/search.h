#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/models/schema.h"

// Text rules of the search box: what is being typed, and how chips and chosen addresses are
// put into the query.
namespace zem::search {

// What the user is typing at the end of the query.
struct SearchPartial {
  std::string PersonOperator;  // "from" or "to" while that operator's value is typed; else empty
  std::string Term;            // the text to look up contacts with; empty when no word is typed
  bool operator==(const SearchPartial&) const = default;

  static constexpr auto fields() {
    using models::Key;
    return std::tuple{Key("person_operator", &SearchPartial::PersonOperator),
                      Key("term", &SearchPartial::Term)};
  }
};

SearchPartial PartialSearch(std::string_view query);

// Puts operator:address in place of the word being typed, or after the last word when the query
// ends in a blank. Words are joined by single blanks.
std::string CompleteSearch(std::string_view query, std::string_view op, std::string_view address);

// Adds a chip after the trimmed query; a chip that ends in ':' waits for its value, any other is
// followed by a blank.
std::string AppendSearchChip(std::string_view chip, std::string_view query);

// The chips offered while the query box is empty: "to:", "from:", "has:attachment", "is:unread".
std::vector<std::string> SearchChips();

}  // namespace zem::search
