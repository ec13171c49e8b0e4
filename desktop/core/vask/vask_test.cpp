/*
 * Checks link making, link recognition and the rewriting of notes. Drawing, refilling and failure
 * are tested on VaskLinks objects with an example base URL and a scripted byte source, so the
 * resulting code is known in advance. The free functions are tested against the base URL of the
 * build, with the helpers link and join supplying inputs and expected lines.
 */
#include "core/vask/vask.h"

#include <algorithm>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "zem/build_settings.h"

namespace zem::vask {
namespace {

// Taken from the build settings, so that expected links follow the base URL set there.
const std::string kBase = zem::build::kMeetingBaseURL;

std::string link(std::string_view code) {
  return kBase + "/" + std::string(code);
}
std::string join(std::string_view code) {
  return std::string(kJoinPrefix) + link(code);
}

// Hands out the given bytes in order, then fails.
RandomBytes scripted(std::vector<unsigned char> bytes) {
  // The position lives in the closure, hence `mutable`. A request for more bytes than remain fails
  // as a whole and copies nothing, which matters because NewLink asks for 16 at a time: a script
  // should hold a multiple of 16.
  return [bytes = std::move(bytes), next = size_t{0}](unsigned char* out, size_t n) mutable {
    if (next + n > bytes.size()) return false;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(next), n, out);
    next += n;
    return true;
  };
}

TEST(Vask, NewVaskLinkMakesARecognisedLink) {
  auto a = NewVaskLink(), b = NewVaskLink();
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_TRUE(IsVaskLink(*a)) << *a;
  EXPECT_EQ(a->substr(0, kBase.size() + 1), kBase + "/");
  // The 12 is ten letters and two hyphens.
  EXPECT_EQ(a->size(), kBase.size() + 1 + 12);
  // Equal links would need the same ten letters twice in a row, one chance in 26 to the power of
  // 10.
  EXPECT_NE(*a, *b);
}

// Tries every value of the first byte. Since 234 is 9 times 26, each letter comes from exactly
// nine accepted bytes; taking 234 to 255 as well would give "a" to "v" a tenth.
TEST(Vask, LettersAreDrawnUniformlyByRejection) {
  const VaskLinks links("https://meet.example");
  std::map<char, int> counts;
  for (int b = 0; b < 256; ++b) {
    // b for the first letter, then zeros ("a") for the rest.
    std::vector<unsigned char> bytes(32, 0);
    bytes[0] = static_cast<unsigned char>(b);
    auto got = links.NewLink(scripted(bytes));
    ASSERT_TRUE(got.ok());
    const char first = (*got)[std::string_view("https://meet.example/").size()];
    if (b < 234) {
      EXPECT_EQ(first, 'a' + b % 26) << b;
      ++counts[first];
    } else {
      // The rejected byte is skipped and the zero after it gives "a". For 234 the remainder is 0
      // and gives "a" as well, so 235 is the first value that tells a redraw from a plain modulo.
      EXPECT_EQ(first, 'a') << b << " must be redrawn, not taken modulo 26";
    }
  }
  ASSERT_EQ(counts.size(), 26u);
  for (const auto& [letter, n] : counts) EXPECT_EQ(n, 9) << letter;
}

TEST(Vask, CodeIsThreeGroupsFromTheRandomBytes) {
  const VaskLinks links("https://meet.example");
  // Rejected bytes (234..255) are skipped; the pool refills when a draw runs past 16 bytes.
  std::vector<unsigned char> bytes = {0,  1,  2,   255, 3, 4, 5, 6, 240, 7, 8, 9, 234, 234, 234, 234,
                                      25, 51, 233, 0,   0, 0, 0, 0, 0,   0, 0, 0, 0,   0,   0,   0};
  // The values 0 to 9 give "a" to "j", with 255 and 240 skipped. The tenth letter comes from the
  // twelfth byte, so this call needs only the first pool.
  auto got = links.NewLink(scripted(bytes));
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, "https://meet.example/abc-defg-hij");

  // Sixteen rejected bytes use up the first pool without giving a letter and force a refill. Byte
  // 16 then supplies the first letter, 25 giving "z", and the zeros after it give "a".
  bytes.assign(32, 0);
  for (size_t i = 0; i < 16; ++i) bytes[i] = 250;
  bytes[16] = 25;
  got = links.NewLink(scripted(bytes));
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, "https://meet.example/zaa-aaaa-aaa");
}

TEST(Vask, RandomSourceFailureIsAnError) {
  const VaskLinks links("https://meet.example");
  // Failing on the first fill must give an error and not a link made from the zeroed pool.
  auto got = links.NewLink([](unsigned char*, size_t) { return false; });
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().kind, ErrorKind::Failed);
  EXPECT_FALSE(got.error().text().empty());

  // A source that fails after delivering only bytes that must be redrawn.
  got = links.NewLink(scripted(std::vector<unsigned char>(16, 255)));
  EXPECT_FALSE(got.ok());
}

// White space around the link is forgiven, Unicode spaces included, but nothing else is.
// "abcd-efg-hij" has the right ten letters in the wrong groups and fails, as does a link with a
// slash, a query or another line after it.
TEST(Vask, IsVaskLink) {
  struct Case {
    std::string text;
    bool want;
  } cases[] = {
      {link("abc-defg-hij"), true},
      {std::string("  ") + link("zzz-aaaa-mmm") + "\t\n", true},
      {std::string("\u00A0") + link("abc-defg-hij") + "\u3000", true},
      {link("abc-deFg-hij"), false},
      {link("abc-defg-hi"), false},
      {link("abcd-efg-hij"), false},
      {link("abc-defgh-ij"), false},
      {link("abc-defg-hij") + "?x=1", false},
      {link("abc-defg-hij") + "/", false},
      {link("abc-defg-hij") + "\nmore", false},
      {link("ab1-defg-hij"), false},
      {link("abc_defg_hij"), false},
      {std::string("x") + link("abc-defg-hij"), false},
      {"https://other.example/abc-defg-hij", false},
      {kBase + "abc-defg-hij", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsVaskLink(c.text), c.want) << c.text;
}

// The dot and the plus have a meaning in patterns: unquoted, "a+b" would match "aab" and the dot
// would match "x". Capitals count in the base URL too.
TEST(Vask, BaseURLIsMatchedLiterally) {
  const VaskLinks dots("https://meet.example");
  EXPECT_TRUE(dots.IsLink("https://meet.example/abc-defg-hij"));
  EXPECT_FALSE(dots.IsLink("https://meetxexample/abc-defg-hij"));
  EXPECT_FALSE(dots.IsLink("HTTPS://MEET.EXAMPLE/abc-defg-hij"));

  const VaskLinks plus("https://a+b.example:8443");
  EXPECT_TRUE(plus.IsLink("https://a+b.example:8443/abc-defg-hij"));
  EXPECT_FALSE(plus.IsLink("https://aab.example:8443/abc-defg-hij"));
}

TEST(Vask, VaskDescription) {
  // Both codes have the 3-4-3 shape, so both lines are real join lines; a code of another shape
  // would be kept as ordinary text.
  const std::string old = join("old-link-aaa"), now = join("new-link-bbb");
  struct Case {
    const char* name;
    std::string notes, location, want;
  } cases[] = {
      {"adds the join line after an empty line", "Agenda\nBring slides", link("new-link-bbb"),
       "Agenda\nBring slides\n\n" + now},
      {"location trimmed", "Agenda", "  " + link("new-link-bbb") + " \n", "Agenda\n\n" + now},
      {"empty notes", "", link("new-link-bbb"), now},
      {"blank notes", " \n\t\n", link("new-link-bbb"), now},
      {"exact join line anywhere: unchanged", "Agenda\n" + now + "\nMore text\n" + old, link("new-link-bbb"),
       "Agenda\n" + now + "\nMore text\n" + old},
      {"old link replaced", "Agenda\n\n" + old + "\nMore\n", link("new-link-bbb"),
       "Agenda\n\nMore\n\n" + now},
      {"several old lines go", old + "\nA\n" + old + "\n", link("new-link-bbb"), "A\n\n" + now},
      {"only a join line, location no longer a link", old, "Room 4", ""},
      {"join line removed, rest trimmed at the end", "Agenda\n" + old + "\n\n", "", "Agenda"},
      {"trailing empty lines before the join line", "Agenda\n\n\n\n \t", link("new-link-bbb"),
       "Agenda\n\n" + now},
      {"leading lines kept", "\n\nAgenda", link("new-link-bbb"), "\n\nAgenda\n\n" + now},
      {"no join line, no link: unchanged", "Agenda  \n\n", "Room 4", "Agenda  \n\n"},
      {"a join line without a link stays", "Join with Vask: see the invite\n", "Room 4",
       "Join with Vask: see the invite\n"},
      {"a join line with text after the link stays", old + " (backup)", "Room 4", old + " (backup)"},
      {"join line with blanks after the link goes", "A\n" + old + "  ", "", "A"},
      {"Windows line ends", "Agenda\r\n" + old + "\r\n", link("new-link-bbb"), "Agenda\n\n" + now},
      {"location that is not a link keeps other text", "Agenda\n" + old + "\nNotes", "Room 4",
       "Agenda\nNotes"},
  };
  // In the row with several old lines, both are dropped, leaving "A" and an empty last line; the
  // end is trimmed to "A" before the empty line and the new join line are added. In the Windows
  // row the carriage return after the old link does not protect that line, because IsLink trims
  // it.
  for (const auto& c : cases) EXPECT_EQ(VaskDescription(c.notes, c.location), c.want) << c.name;
}

TEST(Vask, TrimEndRemovesOnlyTabsLineEndsAndBlanks) {
  EXPECT_EQ(trimEnd("a b \t\r\n \n"), "a b");
  EXPECT_EQ(trimEnd("  a"), "  a");
  EXPECT_EQ(trimEnd("a\v"), "a\v");
  EXPECT_EQ(trimEnd("a\f"), "a\f");
  // U+00A0 is two bytes in UTF-8, neither of which isSpace accepts, so it stays here although
  // IsLink trims it.
  EXPECT_EQ(trimEnd("a\u00A0"), "a\u00A0");
  EXPECT_EQ(trimEnd(" \t"), "");
  EXPECT_TRUE(isSpace('\t') && isSpace('\n') && isSpace('\r') && isSpace(' '));
  EXPECT_FALSE(isSpace('\v') || isSpace('\f') || isSpace('a'));
}

}  // namespace
}  // namespace zem::vask
