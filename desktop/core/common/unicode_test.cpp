/*
 * Exercises the text helpers on inputs that byte-by-byte ASCII handling would get wrong:
 * multi-byte white space, accented and Greek letters, and bytes that are not valid UTF-8. Results
 * are compared with literal expectations, and the tests share no state.
 */
#include "core/common/unicode.h"

#include <gtest/gtest.h>

namespace zem::text {
namespace {

TEST(Unicode, TrimSpaceRemovesUnicodeWhiteSpace) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"  a b \t\n", "a b"},
      {"\u00A0\u2003x\u3000", "x"},  // no-break, em and ideographic spaces
      {"\u200Bx", "\u200Bx"},        // zero-width space is not white space
      {"   ", ""},
      {"x \xff", "x \xff"},  // an invalid trailing byte is not space
      {"caf\xC3\xA9\u2003 ", "caf\xC3\xA9"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimSpace(c.in), c.want) << c.in;
}

TEST(Unicode, ToLowerUsesUnicodeCaseTables) {
  EXPECT_EQ(ToLower("ÉCOLE Straße ΑΒΓ"), "école straße αβγ");
  EXPECT_EQ(ToLower("MiXeD 123"), "mixed 123");
  // The literal is split because a hex escape takes in all hex digits that follow it, so B written
  // right after \xff would become part of the escape.
  EXPECT_EQ(ToLower(std::string("A\xff"
                                "B")),
            std::string("a\xff"
                        "b"));  // invalid bytes kept
}

TEST(Unicode, CapitalizeFirstChangesOnlyTheFirstCharacter) {
  EXPECT_EQ(CapitalizeFirst(""), "");
  EXPECT_EQ(CapitalizeFirst("invalid credentials"), "Invalid credentials");
  EXPECT_EQ(CapitalizeFirst("éclair ÉCLAIR"), "Éclair ÉCLAIR");
  EXPECT_EQ(CapitalizeFirst("1abc"), "1abc");
}

TEST(Unicode, FieldsSplitsAtRunsOfWhiteSpace) {
  auto f = Fields("  from:ann \u00A0 is:unread\tx ");
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0], "from:ann");
  EXPECT_EQ(f[1], "is:unread");
  EXPECT_EQ(f[2], "x");
  EXPECT_TRUE(Fields(" \t ").empty());
}

TEST(Unicode, DecodeReplacesInvalidBytes) {
  EXPECT_EQ(DecodeUTF8("a\xC3\xA9"), U"a\u00E9");
  // C3 announces a two-byte sequence that z cannot continue, so C3 alone is replaced and z is
  // decoded afresh.
  EXPECT_EQ(DecodeUTF8("a\xC3z"), U"a\uFFFDz");
  EXPECT_EQ(DecodeUTF8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");  // surrogate encodings are invalid
  EXPECT_EQ(EncodeUTF8(U"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace zem::text
