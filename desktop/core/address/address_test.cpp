/*
 * Pins down the parsing and writing of mailboxes with tables of inputs and exact expected results,
 * plus their JSON form. The tables hold malformed text as well as ordinary headers, because the
 * parser reports no errors and its fallback results are behaviour that callers see. Each loop
 * names its input in the failure trace.
 */
#include "core/address/address.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/models/json.h"

namespace zem::address {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of Address; inside the unnamed namespace below it would not be found.
inline void PrintTo(const Address& a, std::ostream* os) {
  *os << "{\"" << a.Name << "\", \"" << a.Email << "\"}";
}

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(AddressTest, DisplayNamePrefersUntrimmedName) {
  EXPECT_EQ((Address{"Ann Lee", "ann@example.com"}).DisplayName(), "Ann Lee");
  EXPECT_EQ((Address{"", "ann@example.com"}).DisplayName(), "ann@example.com");
  // A name of one space is not empty, so it wins over the email.
  EXPECT_EQ((Address{" ", "ann@example.com"}).DisplayName(), " ");
}

TEST(AddressTest, Formatted) {
  struct Case {
    Address in;
    std::string want;
  };
  // A lone quote mark calls for quoting and is then dropped itself, which leaves the empty pair in
  // "\"\" <a@x>". An empty email still gets its brackets when there is a name, as in "Zoë <>".
  const Case cases[] = {
      {{"", "ann@example.com"}, "ann@example.com"},
      {{"Ann Lee", "ann@example.com"}, "Ann Lee <ann@example.com>"},
      {{"Lee, Ann", "ann@example.com"}, "\"Lee, Ann\" <ann@example.com>"},
      {{"Ann; Bob", "a@x"}, "\"Ann; Bob\" <a@x>"},
      {{"Ann <work>", "a@x"}, "\"Ann <work>\" <a@x>"},
      {{"ann@example.com", "ann@example.com"}, "\"ann@example.com\" <ann@example.com>"},
      {{"Ann \"Nan\" Lee", "a@x"}, "\"Ann Nan Lee\" <a@x>"},
      {{"\"", "a@x"}, "\"\" <a@x>"},
      {{"Zoë", ""}, "Zoë <>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.Name);
    EXPECT_EQ(c.in.Formatted(), c.want);
  }
}

TEST(AddressTest, ParseAddress) {
  struct Case {
    std::string in;
    Address want;
  };
  const Case cases[] = {
      {"  Ann Lee   <  ann@example.com >  ", {"Ann Lee", "ann@example.com"}},
      {"\"Lee, Ann\" <ann@example.com>", {"Lee, Ann", "ann@example.com"}},
      {"ann@example.com", {"", "ann@example.com"}},
      {"\u00a0ann@example.com\u2003", {"", "ann@example.com"}},
      {"ann@example.com <ann@example.com>", {"", "ann@example.com"}},
      {"\"ann@example.com\" <ann@example.com>", {"", "ann@example.com"}},
      // Only an exact match empties the name.
      {"Ann@Example.com <ann@example.com>", {"Ann@Example.com", "ann@example.com"}},
      {"<ann@example.com>", {"", "ann@example.com"}},
      {"ann> weird <", {"", "ann> weird <"}},
      {"Ann <ann@example.com", {"", "Ann <ann@example.com"}},
      {"Ann <>", {"Ann", ""}},
      // The last brackets count; text after them is dropped.
      {"A <b> <c@x> tail", {"A <b>", "c@x"}},
      // Quotes go once, inner quotes and backslashes stay.
      {"\"\"Ann\"\" <a@x>", {"\"Ann\"", "a@x"}},
      {"\"Ann \\\"N\\\"\" <a@x>", {"Ann \\\"N\\\"", "a@x"}},
      {"\" <a@x>", {"\"", "a@x"}},
      {"", {"", ""}},
      {"   ", {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ParseAddress(c.in), c.want);
    // The view form must agree with the copying form on each case. Its parts point into c.in,
    // which outlives them here.
    const AddressView view = ParseAddressView(c.in);
    EXPECT_EQ(view.Name, c.want.Name);
    EXPECT_EQ(view.Email, c.want.Email);
  }
}

TEST(AddressTest, ParseAddressListSplitsOnlyOutsideQuotesAndBrackets) {
  struct Case {
    std::string in;
    std::vector<Address> want;
  };
  // "Ann <>" parses to an empty email and is left out of the list. In the case with the unclosed
  // quote neither comma splits, and as the text has no brackets, all of it, quote mark included,
  // becomes one email.
  const Case cases[] = {
      {"\"Lee, Ann\" <ann@x.com>, bob@x.com; Carol <carol@x.com>",
       {{"Lee, Ann", "ann@x.com"}, {"", "bob@x.com"}, {"Carol", "carol@x.com"}}},
      {"Ann <ann,lee@x.com>, bob@x.com", {{"Ann", "ann,lee@x.com"}, {"", "bob@x.com"}}},
      {",, ann@x.com;; ,bob@x.com,", {{"", "ann@x.com"}, {"", "bob@x.com"}}},
      {"Ann <>, bob@x.com", {{"", "bob@x.com"}}},
      {"\"Ann, bob@x.com, carol@x.com", {{"", "\"Ann, bob@x.com, carol@x.com"}}},
      // A quote inside brackets still flips the quote state, so the next comma does not split.
      {"A <a\"@x>, b@x", {{"A", "a\"@x"}}},
      {"ann@x.com, ann@x.com", {{"", "ann@x.com"}, {"", "ann@x.com"}}},
      {"", {}},
      {" , ; ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ParseAddressList(c.in), c.want);
  }
}

TEST(AddressTest, ParseAddressListReplacesInvalidUTF8) {
  // The byte ff cannot occur in UTF-8 and turns into one U+FFFD, while the two-byte sequences stay
  // as they are. A hex escape runs on through hex digits, so it matters that the letters after a9
  // and a8 are not among them.
  const std::string in = "Zo\xff <z@x>, \xc3\xa9l\xc3\xa8ve <e@x>";
  EXPECT_THAT(ParseAddressList(in),
              ElementsAre(Address{"Zo\uFFFD", "z@x"}, Address{"\u00e9l\u00e8ve", "e@x"}));
  // Without brackets the replacement character itself is taken as the email, so the item is not
  // skipped.
  EXPECT_THAT(ParseAddressList("\xff"), ElementsAre(Address{"", "\uFFFD"}));
  EXPECT_THAT(ParseAddressList(";"), IsEmpty());
}

TEST(AddressTest, FirstName) {
  struct Case {
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"Ann Lee", "Ann"},
      {"  Ann\tLee ", "Ann"},
      {"ann.lee@example.com", "ann.lee"},
      {"Ann Lee ann@example.com", "Ann Lee ann"},
      {"Ann <ann@example.com>", "Ann <ann"},
      {"@example.com", ""},
      {"Ann", "Ann"},
      {"\u3000Ann\u3000Lee", "Ann"},
      {"Ann\u00a0Lee Smith", "Ann"},
      {"Zo\u00eb Lee", "Zo\u00eb"},
      {"\u00c9mile", "\u00c9mile"},
      {"", ""},
      {"  \t ", "  \t "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(FirstName(c.in), c.want);
  }
}

TEST(AddressJSONTest, BothKeysAlwaysWritten) {
  EXPECT_EQ(models::Encode(Address{"", "ann@x.com"}), R"({"name":"","email":"ann@x.com"})");
  EXPECT_EQ(models::Encode(std::vector<Address>{{"Lee, Ann", "ann@x.com"}}),
            R"([{"name":"Lee, Ann","email":"ann@x.com"}])");
  // The absent name keeps its default, the empty string, and the unknown key is ignored.
  const auto decoded = models::Decode<Address>(R"({"email":"ann@x.com","extra":1})");
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(*decoded, (Address{"", "ann@x.com"}));
}

}  // namespace
}  // namespace zem::address
