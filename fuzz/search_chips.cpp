// The search box's text: what is being typed, a chosen address put in place, and chips added. The input
// is cut at NULs into the query, an operator and an address (or chip).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/search/search.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = zem::fuzz::SplitParts(zem::fuzz::AsText(data, size), 3);
  const std::string_view query = parts[0], op = parts[1], value = parts[2];

  const zem::search::SearchPartial partial = zem::search::PartialSearch(query);
  FUZZ_CHECK(partial.PersonOperator.empty() || partial.PersonOperator == "from" ||
             partial.PersonOperator == "to");
  FUZZ_CHECK(query.find(partial.Term) != std::string_view::npos);

  (void)zem::search::CompleteSearch(query, op, value);
  (void)zem::search::AppendSearchChip(value, query);
  for (const std::string& chip : zem::search::SearchChips()) (void)zem::search::AppendSearchChip(chip, query);

  // A chosen address is what the box then reads as being typed, whatever came before it.
  const bool word =
      !value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c > ' ' && c < 0x7f; });
  if (word) {
    const std::string person = size % 2 ? "from" : "to";
    const auto typed = zem::search::PartialSearch(zem::search::CompleteSearch(query, person, value));
    FUZZ_CHECK(typed.PersonOperator == person);
    FUZZ_CHECK(typed.Term == value);
  }
  return 0;
}
