/*
 * Pins down the search-box helpers through tables of input and expected result: the operator and
 * term being typed at the end of a query, the query after an address is picked, and the query
 * after a chip is added. Queries are printed in brackets on failure so that blanks at their ends
 * show. Two further tests cover the chip list and the JSON form of SearchPartial.
 */
#include "core/search/search.h"

#include <gtest/gtest.h>

#include "core/models/json.h"

namespace zem::search {
namespace {

// Only the word after the last blank counts, so "from:an budget" gives the term "budget" and no
// operator. Hyphens around an operator are dropped and its capitals lowered, while the term keeps
// its capitals and later colons. A word with any other prefix, such as "cc:ann", is a term as a
// whole.
TEST(Search, PartialSearch) {
  struct Case {
    std::string query;
    SearchPartial want;
  } cases[] = {
      {"from:an", {"from", "an"}},
      {"is:unread FROM:an", {"from", "an"}},
      {"to:", {"to", ""}},
      {"-to:bo", {"to", "bo"}},
      {"--from--:x", {"from", "x"}},
      {"to:a:b", {"to", "a:b"}},
      {"From:Ann@Example.com", {"from", "Ann@Example.com"}},
      {"is:unr", {"", "is:unr"}},
      {"fromage:x", {"", "fromage:x"}},
      {"cc:ann", {"", "cc:ann"}},
      {":an", {"", ":an"}},
      {"from:an budget", {"", "budget"}},
      {"from:an ", {"", ""}},
      {"budget ", {"", ""}},
      {"", {"", ""}},
      {"\t\u00A0", {"", ""}},
      {"  to:bo\t", {"to", "bo"}},  // only a blank ends a word being typed
  };
  for (const auto& c : cases) EXPECT_EQ(PartialSearch(c.query), c.want) << "[" << c.query << "]";
}

// The word being typed is replaced together with its hyphen; after a trailing blank nothing is
// replaced.
TEST(Search, CompleteSearch) {
  struct Case {
    std::string query, op, address, want;
  } cases[] = {
      {"budget fr", "from", "ann@example.com", "budget from:ann@example.com"},
      {"budget from:an", "from", "ann@example.com", "budget from:ann@example.com"},
      {"budget -to:bo", "to", "bo@example.com", "budget to:bo@example.com"},
      {"budget ", "to", "bo@example.com", "budget to:bo@example.com"},
      {"", "from", "ann@example.com", "from:ann@example.com"},
      {"   ", "from", "ann@example.com", "from:ann@example.com"},
      {"  a\t\tb   c", "to", "x@y", "a b to:x@y"},
      {"a  b\u00A0", "to", "x@y", "a to:x@y"},  // only a blank (U+0020) ends the word being typed
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompleteSearch(c.query, c.op, c.address), c.want) << "[" << c.query << "]";
}

// A chip ending in a colon gets no blank after it, because the name follows directly; a complete
// one does.
TEST(Search, AppendSearchChip) {
  struct Case {
    std::string chip, query, want;
  } cases[] = {
      {"from:", "", "from:"},
      {"is:unread", "", "is:unread "},
      {"has:attachment", "  budget  ", "budget has:attachment "},
      {"to:", "\tbudget\u00A0", "budget to:"},
      {"is:unread", "   ", "is:unread "},
      {"from:", "a  b", "a  b from:"},  // inner spacing of the query is kept
  };
  for (const auto& c : cases)
    EXPECT_EQ(AppendSearchChip(c.chip, c.query), c.want) << c.chip << " [" << c.query << "]";
}

TEST(Search, ChipsAreFixed) {
  const std::vector<std::string> want = {"to:", "from:", "has:attachment", "is:unread"};
  auto chips = SearchChips();
  EXPECT_EQ(chips, want);
  // Changes the local copy only; the next call must still give the original list.
  chips[0] = "changed";
  EXPECT_EQ(SearchChips(), want);
}

TEST(Search, PartialJSONWritesBothKeys) {
  EXPECT_EQ(models::Encode(SearchPartial{"from", "an"}), R"({"person_operator":"from","term":"an"})");
  EXPECT_EQ(models::Encode(SearchPartial{}), R"({"person_operator":"","term":""})");
  auto back = models::Decode<SearchPartial>(R"({"term":"is:unr","person_operator":"to"})");
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, (SearchPartial{"to", "is:unr"}));
}

}  // namespace
}  // namespace zem::search
