// A burst of 1,000 calls at once on each transport of the bridge, each call waiting 20 ms as if on the
// mail server, timed from the first call sent to the last answer. The goal is under 2 s in every run; the
// figures are the shortest, median and longest of 5 runs. Serve mode's clients each open a connection of
// their own, all at once, as a page's many tabs or a script would.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bridge/operation_table.h"
#include "main/window_bridge.h"
#include "serve_bridge.h"

namespace {

constexpr int kCalls = 1000;
const auto kServerWait = absl::Milliseconds(20);

void addWaiting(zem::bridge::OperationTable& ops) {
  ops.Add("Fetch", [](const zem::Context& ctx, int64_t n) -> zem::Result<int64_t> {
    if (!ctx.SleepFor(kServerWait)) return *ctx.Err();
    return n;
  });
}

// Counts answers until all are in.
class Countdown {
 public:
  explicit Countdown(int n) : left_(n) {}
  void Done(bool ok) {
    std::lock_guard lock(mu_);
    if (!ok) ++failed_;
    if (--left_ == 0) cv_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return left_ == 0; });
  }
  int failed() {
    std::lock_guard lock(mu_);
    return failed_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int left_;
  int failed_ = 0;
};

void addStatistics(benchmark::internal::Benchmark* b) {
  b->Iterations(1)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);
  b->ComputeStatistics("min",
                       [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
  b->ComputeStatistics("max",
                       [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

void BM_WindowBurst(benchmark::State& state) {
  zem::bridge::OperationTable ops;
  addWaiting(ops);
  zem::app::WindowBridge bridge(ops);
  std::vector<std::string> messages;
  for (int i = 0; i < kCalls; ++i) {
    messages.push_back(R"({"type":"call","id":"c)" + std::to_string(i) + R"(","name":"Fetch","args":"[)" +
                       std::to_string(i) + R"(]"})");
  }
  int failed = 0;
  for (auto _ : state) {
    Countdown answers(kCalls);
    for (int i = 0; i < kCalls; ++i) {
      std::string want = "{\"result\":" + std::to_string(i) + "}";
      bridge.Handle(messages[static_cast<size_t>(i)],
                    [&answers, want](std::string a) { answers.Done(a == want); });
    }
    answers.Wait();
    failed += answers.failed();
  }
  state.counters["threads"] = static_cast<double>(bridge.pool().MostThreads());
  if (failed > 0) state.SkipWithError("some calls were not answered as sent");
}
BENCHMARK(BM_WindowBurst)->Apply(addStatistics);

void BM_ServeBurst(benchmark::State& state) {
  zem::bridge::OperationTable ops;
  addWaiting(ops);
  ServeBridge serve(ops);
  if (!serve.port().ok()) {
    state.SkipWithError(serve.port().error().message.c_str());
    return;
  }
  int failed = 0;
  for (auto _ : state) {
    // The clients are ready before the clock starts, so it times the server, not their start.
    state.PauseTiming();
    std::mutex mu;
    std::condition_variable cv;
    bool go = false;
    int ready = 0;
    std::atomic<int> wrong{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kCalls; ++i) {
      clients.emplace_back([&, i] {
        httplib::Client c = serve.client();
        c.set_connection_timeout(std::chrono::seconds(60));
        c.set_read_timeout(std::chrono::seconds(60));
        {
          std::unique_lock lock(mu);
          ++ready;
          cv.notify_all();
          cv.wait(lock, [&] { return go; });
        }
        auto res = c.Post("/bridge/call/Fetch", "[" + std::to_string(i) + "]", "application/json");
        if (!res || res->body != "{\"result\":" + std::to_string(i) + "}") ++wrong;
      });
    }
    {
      std::unique_lock lock(mu);
      cv.wait(lock, [&] { return ready == kCalls; });
    }
    state.ResumeTiming();
    {
      std::lock_guard lock(mu);
      go = true;
    }
    cv.notify_all();
    for (auto& t : clients) t.join();
    failed += wrong.load();
  }
  if (failed > 0) state.SkipWithError("some calls failed or were reset");
}
BENCHMARK(BM_ServeBurst)->Apply(addStatistics);

}  // namespace
