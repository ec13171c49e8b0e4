// The bridge's own cost: dispatching a call through the operation table, and a whole round trip
// over loopback HTTP, for an operation that needs no server.
#include <httplib.h>

#include <benchmark/benchmark.h>

#include "bridge/operation_table.h"
#include "serve_bridge.h"

namespace {

using zem::bridge::JSON;

struct Chip {
  std::string Kind;
  std::string Value;
  static constexpr auto fields() {
    return std::tuple{zem::models::Key("kind", &Chip::Kind), zem::models::Key("value", &Chip::Value)};
  }
};

// A pure operation of about the size of the search-chip split.
std::vector<Chip> chips(const std::string& query) {
  std::vector<Chip> out;
  size_t start = 0;
  while (start < query.size()) {
    size_t end = query.find(' ', start);
    if (end == std::string::npos) end = query.size();
    std::string word = query.substr(start, end - start);
    auto colon = word.find(':');
    out.push_back(colon == std::string::npos ? Chip{"text", word}
                                             : Chip{word.substr(0, colon), word.substr(colon + 1)});
    start = end + 1;
  }
  return out;
}

const char* kBody = R"(["from:ann@example.com is:unread has:attachment quarterly report"])";

void BM_TableDispatch(benchmark::State& state) {
  zem::bridge::OperationTable ops;
  ops.Add("SearchChips", [](std::string q) { return chips(q); });
  zem::Context ctx;
  for (auto _ : state) {
    auto r = ops.CallWithBody("SearchChips", kBody, ctx);
    benchmark::DoNotOptimize(zem::bridge::DumpJSON(r.result));
  }
}
BENCHMARK(BM_TableDispatch);

void BM_HttpRoundTrip(benchmark::State& state) {
  zem::bridge::OperationTable ops;
  ops.Add("SearchChips", [](std::string q) { return chips(q); });
  ServeBridge serve(ops);
  if (!serve.port().ok()) {
    state.SkipWithError(serve.port().error().message.c_str());
    return;
  }
  httplib::Client client = serve.client();
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  for (auto _ : state) {
    auto res = client.Post("/bridge/call/SearchChips", kBody, "application/json");
    if (!res || res->status != 200) {
      state.SkipWithError("the call failed");
      break;
    }
    benchmark::DoNotOptimize(res->body);
  }
}
// The goal is a median under 0.3 ms per round trip.
BENCHMARK(BM_HttpRoundTrip)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
