// Group and View over one loaded list: 10,000 summaries forming about 2,000 conversations.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/conversations/conversation.h"

namespace {

using zem::models::MessageSummary;

// The seed is fixed and std::mt19937 yields the same sequence with every standard library, so both
// benchmarks group identical input. Plain remainders keep that true, as the standard distributions
// may differ between libraries. Adding or moving a draw changes all the later messages.
std::vector<MessageSummary> makeMessages(size_t count, size_t conversations) {
  std::mt19937 rng(42);
  const char* prefixes[] = {"", "Re: ", "RE: ", "Fwd: ", "Re: Re: ", "Fw: "};
  const char* names[] = {"Ann Lee",   "Bob Stone", "Carol Ng", "Dan Ortiz",
                         "Eve Marsh", "Frank Olu", "Gita Rao"};
  std::vector<MessageSummary> out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    MessageSummary m;
    m.ID = "msg-" + std::to_string(i);
    m.UID = static_cast<int64_t>(i);
    // The topic number in the subject ties messages together: 10,000 draws over 2,000 topics give
    // about five each. A few topics may get none, so the count of conversations can fall slightly
    // short of 2,000.
    const size_t topic = rng() % conversations;
    m.Subject = std::string(prefixes[rng() % 6]) + "Quarterly planning for project " + std::to_string(topic);
    const char* name = names[rng() % 7];
    m.From = std::string(name) + " <" + std::string(name).substr(0, 3) + "@example.com>";
    m.To = "me@example.com";
    m.Date = absl::FromUnixSeconds(1'700'000'000 + static_cast<int64_t>(rng() % 10'000'000));
    m.Flags = {"\\Seen"};
    // Clearing has to come before the next draw adds its flag; the other way round, a message that
    // hits both would lose \Flagged.
    if (rng() % 5 == 0) m.Flags.clear();
    if (rng() % 11 == 0) m.Flags.push_back("\\Flagged");
    m.Labels = {{"inbox", "Inbox", "", true}};
    if (rng() % 3 == 0) m.Labels.push_back({"work", "Work", "#3366ff", false});
    m.Snippet = "Here are my notes on the plan for the next quarter, with the numbers we discussed.";
    m.HasAttachments = rng() % 7 == 0;
    m.Mailbox = rng() % 4 == 0 ? "Sent" : "INBOX";
    m.MessageID = "<" + m.ID + "@example.com>";
    out.push_back(std::move(m));
  }
  return out;
}

// Takes the conversations as an rvalue and calls View on each as one, so View is free to move
// strings out. The elements must not be read afterwards.
std::vector<zem::conversations::ConversationView> viewAll(
    std::vector<zem::conversations::Conversation>&& conversations) {
  std::vector<zem::conversations::ConversationView> views;
  views.reserve(conversations.size());
  for (auto& c : conversations) views.push_back(std::move(c).View("me@example.com"));
  return views;
}

// The caller keeps its list, so every message is copied once.
void BM_GroupAndView(benchmark::State& state) {
  const std::vector<MessageSummary> messages = makeMessages(10'000, 2'000);
  size_t rows = 0;
  for (auto _ : state) {
    auto views = viewAll(zem::conversations::Group(messages));
    rows = views.size();
    benchmark::DoNotOptimize(views.data());
    state.PauseTiming();  // freeing the result is not part of the work
    views = {};
    state.ResumeTiming();
  }
  state.counters["conversations"] = static_cast<double>(rows);
}
BENCHMARK(BM_GroupAndView)->Unit(benchmark::kMillisecond);

// The service's path: rows decoded for the call are handed over and moved through.
void BM_GroupAndViewMoved(benchmark::State& state) {
  const std::vector<MessageSummary> messages = makeMessages(10'000, 2'000);
  for (auto _ : state) {
    state.PauseTiming();
    // The loop gives its input away, so each iteration needs a new copy, made while the clock is
    // stopped.
    std::vector<MessageSummary> rows = messages;
    state.ResumeTiming();
    auto views = viewAll(zem::conversations::Group(std::move(rows)));
    benchmark::DoNotOptimize(views.data());
    state.PauseTiming();
    views = {};
    // A moved-from vector may still hold elements, so it is emptied here too, before the clock
    // runs again.
    rows = {};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GroupAndViewMoved)->Unit(benchmark::kMillisecond);

}  // namespace
