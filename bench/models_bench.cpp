// Decoding a page of 100 messages as the server sends it; the goal is under 1 ms per page.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "core/models/json.h"
#include "core/models/mail.h"

namespace {

// A page shaped like a real inbox: names, subjects, snippets with non-ASCII text and escapes, labels,
// offsets and fractions in dates, and keys the client does not read.
std::string MessagePageText(int count) {
  // The values follow from the index alone, so the text is the same in each run and the benchmarks
  // below work on equal input.
  nlohmann::json messages = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    char date[64];
    // For i = 30 this gives 2025-03-03T06:30:30.110+01:00. Taking the day modulo 28 keeps it
    // between 1 and 28, so the date is always valid.
    std::snprintf(date, sizeof date, "2025-03-%02dT%02d:%02d:%02d.%03d+01:00", 1 + i % 28, i % 24,
                  (i * 7) % 60, (i * 13) % 60, (i * 37) % 1000);
    nlohmann::json labels = nlohmann::json::array();
    labels.push_back({{"id", "lbl-" + std::to_string(i % 5)},
                      {"name", "Projects/Q" + std::to_string(i % 4)},
                      {"color", "#3a7bd5"},
                      {"system", false}});
    // Every third message has a second label, and that one has no color, so the decoder meets
    // objects with and without the key.
    if (i % 3 == 0) labels.push_back({{"id", "important"}, {"name", "Important"}, {"system", true}});
    nlohmann::json flags = nlohmann::json::array();
    // Message 0 gets both flags, message 1 gets none and so an empty array, and message 7 gets
    // only the second.
    if (i % 2 == 0) flags.push_back("\\Seen");
    if (i % 7 == 0) flags.push_back("\\Flagged");
    messages.push_back({
        {"id", "01HQ" + std::to_string(1000000 + i) + "ZK8M2V"},
        {"uid", 48000 + i},
        {"subject", "Re: Quarterly planning — agenda for the offsite, item " + std::to_string(i)},
        {"from", "Åsa Lindqvist <asa.lindqvist" + std::to_string(i % 9) + "@example.org>"},
        {"to", "Team <team@example.org>, \"Bo, Jr.\" <bo@example.org>"},
        {"date", date},
        {"size", 18000 + i * 211},
        {"flags", flags},
        {"labels", labels},
        {"snippet",
         "Hi all, following up on yesterday’s call: please find the \"draft\" agenda below.\n"
         "1) Budget review 2) Hiring plan 3) Café reservations — let me know by Friday. Thanks!"},
        {"has_attachments", i % 4 == 0},
        {"mailbox", "INBOX"},
        {"message_id", "<CAF" + std::to_string(77000 + i) + ".mail@example.org>"},
        {"thread_key", "t-" + std::to_string(i / 3)},
    });
  }
  // The count and unseen figures are fixed and do not follow the number of messages in the page,
  // as when a page is part of a larger mailbox.
  return nlohmann::json{{"messages", messages}, {"related", nlohmann::json::array()},
                        {"count", 4213},        {"unseen", 57},
                        {"limit", count},       {"offset", 0}}
      .dump();
}

// The text is built before the loop, so the measured time is that of decoding alone.
void BM_DecodeMessagePage(benchmark::State& state) {
  const std::string text = MessagePageText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto page = zem::models::Decode<zem::models::MessagePage>(text);
    if (!page.ok()) {
      state.SkipWithError(page.error().text().c_str());
      break;
    }
    // Keeps the compiler from dropping a decode whose result is not used.
    benchmark::DoNotOptimize(page);
  }
  // The total over all iterations, from which the library reports bytes per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["page_bytes"] = static_cast<double>(text.size());
}
// The 100 reaches the function as state.range(0) and becomes the number of messages.
BENCHMARK(BM_DecodeMessagePage)->Arg(100)->Unit(benchmark::kMicrosecond);

// The same page through a parsed tree, for comparison with the streaming decoder.
void BM_ParseThenFromJSONMessagePage(benchmark::State& state) {
  const std::string text = MessagePageText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Building the tree is inside the loop on purpose: its cost belongs to this way of decoding.
    auto page = zem::models::FromJSON<zem::models::MessagePage>(nlohmann::json::parse(text));
    if (!page.ok()) {
      state.SkipWithError(page.error().text().c_str());
      break;
    }
    benchmark::DoNotOptimize(page);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseThenFromJSONMessagePage)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_EncodeMessagePage(benchmark::State& state) {
  // Decoded once, outside the loop, to get a filled model; the loop then times Encode alone.
  auto page =
      zem::models::Decode<zem::models::MessagePage>(MessagePageText(static_cast<int>(state.range(0))));
  if (!page.ok()) {
    state.SkipWithError(page.error().text().c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(zem::models::Encode(*page));
}
BENCHMARK(BM_EncodeMessagePage)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
