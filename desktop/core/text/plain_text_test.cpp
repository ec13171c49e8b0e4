/*
 * Checks PlainText from the outside, HTML in and text out, grouped by stage: tags and line breaks,
 * elements dropped with their content, entities, and white space. The stages run in a fixed order
 * within one call, so some rows depend on two of them together, such as no-break space entities
 * that are decoded first and then removed as trailing blanks.
 */
#include "core/text/plain_text.h"

#include <gtest/gtest.h>

namespace zem::text {
namespace {

// A block end and a break each give one newline, so the paragraph row has two between its words,
// and the one after "Two" falls to the final trim. A "<" counts as a tag only when a ">" follows
// somewhere: "1 < 2 > 0" loses "< 2 >" and keeps the blanks on both sides.
TEST(PlainText, Conversions) {
  struct Case {
    const char* name;
    std::string html, want;
  } cases[] = {
      {"empty", "", ""},
      {"plain words", "hello", "hello"},
      {"paragraphs and a capital break", "<p>One</p><BR/><p>Two</p>", "One\n\nTwo"},
      {"break forms", "a<br>b<br/>c<BR />d<br\t/>e", "a\nb\nc\nd\ne"},
      {"break lookalikes are plain tags", "a<brx>b<bra/>c", "abc"},
      {"block ends", "<div>a</div><h1>b</h1><h6>c</h6><ul><li>d</li></ul><table><tr><td>e</td></tr></table>",
       "a\nb\nc\nd\ne"},
      {"block end with space", "<blockquote>q</blockquote  >x</P>y", "q\nx\ny"},
      {"other end tags are dropped", "<span>a</span><b>b</b></h7>c", "abc"},
      {"tags across lines", "a<a\nhref='x'\n>b</a>c", "abc"},
      {"a < with no later > stays", "<b>3</b> and 1 < 2", "3 and 1 < 2"},
      {"a < with a later > is a tag", "1 < 2 > 0", "1  0"},
      {"paragraph then break", "<p>first</p><br><p>second</p>", "first\n\nsecond"},
  };
  for (const auto& c : cases) EXPECT_EQ(PlainText(c.html), c.want) << c.name;
}

// These elements must go before the general tag pass, which would remove the tags and leave the
// code or title behind as text. A match needs a closing tag, so an unclosed script keeps its
// content.
TEST(PlainText, DropsScriptStyleAndHeadWithTheirContent) {
  struct Case {
    const char* name;
    std::string html, want;
  } cases[] = {
      {"script", "a<script>if (x < 1) { y = '<p>not text</p>'; }</script>b", "ab"},
      {"script with attributes and capitals",
       "a<SCRIPT type=\"text/javascript\">\nvar s='</p>';\n</ScRiPt >b", "ab"},
      {"style across lines", "a<style>\n p { color: red }\n</style>b", "ab"},
      {"head with title",
       "<html><HEAD><title>Title</title>\n<meta charset=utf-8></head><body>Body</body></html>", "Body"},
      {"shortest match: text between two scripts stays", "<script>1</script>keep<script>2</script>", "keep"},
      {"scripture is not script", "<scripture>a</scripture>b", "ab"},
      {"unclosed script only loses its tag", "<script>never closed", "never closed"},
  };
  for (const auto& c : cases) EXPECT_EQ(PlainText(c.html), c.want) << c.name;
}

// Names match exactly, capitals and semicolon included, so "&AMP;" and a bare "&amp" pass through
// unchanged.
TEST(PlainText, DecodesSevenEntitiesOnce) {
  struct Case {
    std::string html, want;
  } cases[] = {
      {"a&nbsp;b", "a b"},
      {"&amp;lt;", "&lt;"},
      {"&lt;b&gt;bold&lt;/b&gt;", "<b>bold</b>"},  // an escaped tag survives as text
      {"&quot;q&quot; &#39;s&#39; &apos;a&apos;", "\"q\" 's' 'a'"},
      {"&#60; &#x3C; &eacute; &AMP;", "&#60; &#x3C; &eacute; &AMP;"},
      {"& &; &amp &amp;amp;", "& &; &amp &amp;"},
      {"x &", "x &"},
  };
  for (const auto& c : cases) EXPECT_EQ(PlainText(c.html), c.want) << c.html;
  // A no-break space entity becomes a plain blank, not U+00A0.
  EXPECT_EQ(PlainText("a&nbsp;&nbsp;b"), "a  b");
}

// Blanks at line ends go before runs of newlines are shortened, so a line holding only blanks
// counts as empty. In the empty paragraphs row four block ends give four newlines between "a" and
// "b", cut to two.
TEST(PlainText, TidiesWhiteSpace) {
  struct Case {
    const char* name;
    std::string html, want;
  } cases[] = {
      {"four empty lines become one", "a\n\n\n\n\nb", "a\n\nb"},
      {"blanks and tabs at line ends go", "a \t \nb  \n", "a\nb"},
      {"ends trimmed", " \n\t a b \n\n ", "a b"},
      {"blanks inside a line stay", "a   b", "a   b"},
      {"trailing nbsp entities before a break go", "a&nbsp;&nbsp;<br>b", "a\nb"},
      {"empty paragraphs collapse", "<p>a</p><p></p><p></p><p></p><p>b</p>", "a\n\nb"},
      {"Unicode space at the ends is trimmed", "\u00A0a\u3000", "a"},
      {"only markup", "<p><br></p>", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PlainText(c.html), c.want) << c.name;
}

}  // namespace
}  // namespace zem::text
