#include <string>

#include <benchmark/benchmark.h>

#include "core/text/plain_text.h"
#include "core/text/quoted.h"

namespace {

// A newsletter-like HTML mail of about `bytes` bytes: a head with styles, a script, nested
// tables, paragraphs with links and entities, line breaks and blank runs.
std::string htmlMail(size_t bytes) {
  std::string s =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Weekly news</title>\n"
      "<style type=\"text/css\">\nbody { font-family: sans-serif; }\n.x > p { margin: 0 }\n</style>\n"
      "</head><body>\n<script>var tracking = '<img src=x>'; if (a < b) { go(); }</script>\n";
  int n = 0;
  while (s.size() < bytes) {
    s += "<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr><td class=\"x\" "
         "style=\"padding: 12px 24px; color: #333333;\">\n<h2>Story ";
    s += std::to_string(++n);
    s += "</h2>\n<p>Caf&eacute; news &amp; more: &quot;quoted&quot; text, it&#39;s here &nbsp; and "
         "<a href=\"https://example.com/story?id=";
    s += std::to_string(n);
    s += "&amp;utm_source=mail\">read more</a> about 1 &lt; 2 &gt; 0.</p>   \n"
         "<div><span style=\"font-weight:bold\">Bold</span> words<br/>next line<BR>\t \n\n\n\n</div>\n"
         "<ul><li>one</li><li>two</li></ul></td></tr></table>\n";
  }
  s += "</body></html>\n";
  return s;
}

std::string longReply(int lines) {
  std::string s;
  for (int i = 0; i < lines / 2; ++i)
    s += "My answer, line " + std::to_string(i) + ", with a few words in it.\r\n";
  s += "\r\nOn Tue, Mar 5 at 9:07 AM, Ann Example <ann@example.com> wrote:\r\n";
  for (int i = lines / 2 + 1; i < lines; ++i) {
    s += i % 10 == 0 ? ">\r\n" : "> Earlier text, line " + std::to_string(i) + ", quoted in the reply.\r\n";
  }
  return s;
}

void BM_PlainText1MB(benchmark::State& state) {
  const std::string html = htmlMail(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(zem::text::PlainText(html));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.size()));
  state.counters["input_bytes"] = static_cast<double>(html.size());
}
BENCHMARK(BM_PlainText1MB)->Unit(benchmark::kMillisecond);

void BM_SplitQuoted5000Lines(benchmark::State& state) {
  const std::string text = longReply(5000);
  for (auto _ : state) benchmark::DoNotOptimize(zem::text::SplitQuoted(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SplitQuoted5000Lines)->Unit(benchmark::kMillisecond);

// Quoted lines interleaved with answers down to the last line: every quoted line is a
// candidate, so a per-line look to the end would be quadratic here.
void BM_SplitQuoted5000InterleavedLines(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 2500; ++i)
    text += "> question " + std::to_string(i) + "\nanswer " + std::to_string(i) + "\n";
  for (auto _ : state) benchmark::DoNotOptimize(zem::text::SplitQuoted(text));
}
BENCHMARK(BM_SplitQuoted5000InterleavedLines)->Unit(benchmark::kMillisecond);

}  // namespace
