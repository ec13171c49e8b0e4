/*
 * Checks where SplitQuoted cuts a message and what it returns when it does not cut. One table
 * holds texts with a tail, another those that stay wholly visible, and separate tests cover
 * answers between quotes, blank lines above a marker, allQuoted and the JSON form. Whole
 * QuotedSplit values are compared, so a row fixes the trimming of both parts as well as the place
 * of the cut.
 */
#include "core/text/quoted.h"

#include <gtest/gtest.h>

#include "core/models/json.h"

namespace zem::text {
namespace {

// Each part is trimmed as a block, not line by line: "  On Mon, Bo wrote:  " loses its leading
// blanks because they begin the tail, but keeps the two before its newline.
TEST(SplitQuoted, FindsTheTail) {
  struct Case {
    const char* name;
    std::string text;
    QuotedSplit want;
  } cases[] = {
      {"attribution line",
       "Sounds good.\nSee you then.\n\nOn Tue, Mar 5 at 9:07 AM, Ann <ann@example.com> wrote:\n> Lunch?\n> "
       "At noon",
       {"Sounds good.\nSee you then.",
        "On Tue, Mar 5 at 9:07 AM, Ann <ann@example.com> wrote:\n> Lunch?\n> At noon"}},
      {"Windows line ends",
       "Sounds good.\r\n\r\nOn Tue, Ann wrote:\r\n> Lunch?\r\n",
       {"Sounds good.", "On Tue, Ann wrote:\n> Lunch?"}},
      {"attribution with surrounding blanks",
       "Yes\n  On Mon, Bo wrote:  \nrest",
       {"Yes", "On Mon, Bo wrote:  \nrest"}},
      {"quoted run to the end", "Thanks!\n\n> earlier\n>\n> text\n\n", {"Thanks!", "> earlier\n>\n> text"}},
      {"indented quotes", "Thanks!\n   > earlier\n\t> text", {"Thanks!", "> earlier\n\t> text"}},
      {"forward separator",
       "FYI\n---------- Forwarded message ----------\nFrom: Bo",
       {"FYI", "---------- Forwarded message ----------\nFrom: Bo"}},
      {"original message, any case, no spaces",
       "See below\n-----original message-----\nFrom: Bo",
       {"See below", "-----original message-----\nFrom: Bo"}},
      {"separator with two hyphens and tabs",
       "x\n--\tFORWARDED MESSAGE\t--\ny",
       {"x", "--\tFORWARDED MESSAGE\t--\ny"}},
      {"separator followed by sender text still cuts",
       "x\n-- Original Message --\nmine\n> q",
       {"x", "-- Original Message --\nmine\n> q"}},
      {"the first marker wins",
       "a\nOn Mon, Bo wrote:\nb\nOn Sun, Cy wrote:\n> c",
       {"a", "On Mon, Bo wrote:\nb\nOn Sun, Cy wrote:\n> c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitQuoted(c.text), c.want) << c.name;
}

// The rows fail to split for two reasons: no line is a marker, or the marker is the first line and
// has no sender text above it. The text is still normalised and trimmed.
TEST(SplitQuoted, KeepsEverythingVisibleWhenThereIsNoTail) {
  struct Case {
    const char* name;
    std::string text;
    QuotedSplit want;
  } cases[] = {
      {"empty", "", {"", ""}},
      {"no markers, trimmed", "\n  Hello\nthere  \n", {"Hello\nthere", ""}},
      {"attribution on the first line", "On Mon, Bo wrote:\n> hi", {"On Mon, Bo wrote:\n> hi", ""}},
      {"quote on the first line", "> hi\n> there", {"> hi\n> there", ""}},
      {"lower-case on is not an attribution",
       "Yes\non Mon, Bo wrote:\nrest",
       {"Yes\non Mon, Bo wrote:\nrest", ""}},
      {"attribution must end in wrote:",
       "Yes\nOn Mon, Bo wrote: hi\nrest",
       {"Yes\nOn Mon, Bo wrote: hi\nrest", ""}},
      {"attribution needs a name", "Yes\nOn wrote:\nrest", {"Yes\nOn wrote:\nrest", ""}},
      {"one hyphen is no separator", "a\n- Forwarded message -\nb", {"a\n- Forwarded message -\nb", ""}},
      {"separator with other words",
       "a\n-- Forwarded messages --\nb",
       {"a\n-- Forwarded messages --\nb", ""}},
      {"a plain dash line", "a\n-----\nb", {"a\n-----\nb", ""}},
      {"Windows line ends normalised", "a\r\nb\r\n", {"a\nb", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitQuoted(c.text), c.want) << c.name;
}

// The first two ">" lines are passed over because an unquoted line comes after them. "> Thanks" is
// the first line from which everything is quoted or blank, so the cut falls there.
TEST(SplitQuoted, InterleavedAnswersSplitOnlyAtTheLastQuotedRun) {
  const std::string text = "> Can you come?\nYes.\n> Bring anything?\nCake.\n\n> Thanks\n>\n> Ann\n";
  EXPECT_EQ(SplitQuoted(text),
            (QuotedSplit{"> Can you come?\nYes.\n> Bring anything?\nCake.", "> Thanks\n>\n> Ann"}));
}

// The marker is the fourth line, but what stands above it trims to nothing. The text comes back
// with its outer newlines, and in the second check with CRLF turned into LF.
TEST(SplitQuoted, BlankLinesAboveTheTailKeepTheWholeTextUntrimmed) {
  const std::string text = "\n\n  \nOn Mon, Bo wrote:\n> hi\n";
  EXPECT_EQ(SplitQuoted(text), (QuotedSplit{text, ""}));
  EXPECT_EQ(SplitQuoted("\r\n\r\nOn Mon, Bo wrote:\r\n> hi"),
            (QuotedSplit{"\n\nOn Mon, Bo wrote:\n> hi", ""}));
}

// An empty list counts as quoted because no line speaks against it. A ">" counts only as the first
// character after trimming, and U+00A0 is trimmed too.
TEST(SplitQuoted, AllQuoted) {
  EXPECT_TRUE(allQuoted({}));
  EXPECT_TRUE(allQuoted({"> a", "", "  ", " >b", "\u00A0>c"}));
  EXPECT_FALSE(allQuoted({"> a", "b"}));
  EXPECT_FALSE(allQuoted({"a>"}));
}

TEST(SplitQuoted, JSONWritesBothKeys) {
  // In the raw literal the \n is a backslash and an n, the JSON escape for the newline in the
  // tail.
  EXPECT_EQ(models::Encode(SplitQuoted("Yes\nOn Mon, Bo wrote:\n> hi")),
            R"({"visible":"Yes","quoted":"On Mon, Bo wrote:\n> hi"})");
  EXPECT_EQ(models::Encode(SplitQuoted("")), R"({"visible":"","quoted":""})");
}

}  // namespace
}  // namespace zem::text
