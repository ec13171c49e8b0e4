// The window's bridge under a thousand calls in flight at once and a storm of cancels, through the same
// dispatch, call tracking and answers that the page's messages take. The operation holds every call until
// it is released or cancelled, so all of them are in flight together. Each round checks that every call is
// answered exactly once, and with what its cancel (or its absence) decides; the process's resident memory
// is printed idle, at the peak and after each round, and must come back to near the idle figure.
// Exits 1 when a check fails.
//
//   zem_load_bridge [--calls N] [--rounds N]
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bridge/operation_table.h"
#include "core/common/context.h"
#include "main/window_bridge.h"

namespace {

using zem::Context;
using zem::bridge::JSON;

// What the allocator keeps after malloc_trim once calls have run on many threads: malloc_trim hands back
// the free pages inside each arena but not the top of the per-thread arenas (up to eight per core). Here
// that settles at 2-3.4 MiB above idle within a few rounds and stays there over 40.
constexpr double kToleranceMiB = 5.0;
// Growth from the first round's figure to the last's: 18,000 calls leaking 120 bytes each would pass it.
constexpr double kGrowthMiB = 2.0;
// A bound against hanging when an answer never comes; reaching it fails the run.
constexpr auto kAnswerLimit = std::chrono::seconds(60);

double residentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

int threadCount() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Threads:")) return std::atoi(line.c_str() + 8);
  }
  return 0;
}

// A call's thread lives on briefly after its answer; its stack and arena are freed only once it exits.
bool waitThreads(int count) {
  auto until = std::chrono::steady_clock::now() + kAnswerLimit;
  while (threadCount() > count) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

double trimmedMiB() {
  malloc_trim(0);
  return residentMiB();
}

// Holds each call until the gate opens or the call's context ends, as a slow server would.
class SlowService {
 public:
  zem::Result<std::string> Hold(const Context& ctx, std::string tag) {
    std::shared_ptr<zem::Notification> gate;
    {
      std::lock_guard lock(mu_);
      gate = gate_;
      ++holding_;
      changed_.notify_all();
    }
    bool opened = gate->WaitForNotification(ctx);
    {
      std::lock_guard lock(mu_);
      --holding_;
    }
    if (!opened) return *ctx.Err();
    return tag;
  }

  void Close() {
    std::lock_guard lock(mu_);
    gate_ = std::make_shared<zem::Notification>();
  }
  void Open() {
    std::lock_guard lock(mu_);
    gate_->Notify();
  }
  bool WaitHolding(int n) {
    std::unique_lock lock(mu_);
    return changed_.wait_for(lock, kAnswerLimit, [&] { return holding_ >= n; });
  }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  std::shared_ptr<zem::Notification> gate_ = std::make_shared<zem::Notification>();
  int holding_ = 0;
};

// Every answer of one round by call number; a second answer to a call is kept as a failure.
class Answers {
 public:
  explicit Answers(int n) : text_(n), count_(n) {}

  zem::app::WindowBridge::Reply For(int call) {
    return [this, call](std::string answer) {
      std::lock_guard lock(mu_);
      if (count_[call]++ == 0) {
        text_[call] = std::move(answer);
        ++answered_;
      }
      changed_.notify_all();
    };
  }

  bool WaitAnswered(int n) {
    std::unique_lock lock(mu_);
    return changed_.wait_for(lock, kAnswerLimit, [&] { return answered_ >= n; });
  }

  std::vector<std::string> text() {
    std::lock_guard lock(mu_);
    return text_;
  }
  std::vector<int> counts() {
    std::lock_guard lock(mu_);
    return count_;
  }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  std::vector<std::string> text_;
  std::vector<int> count_;
  int answered_ = 0;
};

std::string callMessage(const std::string& id) {
  return JSON{{"type", "call"}, {"id", id}, {"name", "Hold"}, {"args", JSON::array({id}).dump()}}.dump();
}

std::string cancelMessage(const std::string& id) {
  return JSON{{"type", "cancel"}, {"id", id}}.dump();
}

std::string resultFor(const std::string& id) {
  return JSON{{"result", id}}.dump();
}

const std::string& cancelledAnswer() {
  static const std::string text = JSON{{"error", zem::kContextCanceled}}.dump();
  return text;
}

// Runs `fn(i)` for i in [0, n) split over `threads` threads, all at once.
template <class F>
void inParallel(int n, int threads, F fn) {
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      for (int i = t; i < n; i += threads) fn(i);
    });
  }
  for (auto& t : pool) t.join();
}

struct Round {
  int idle_threads = 0;
  double peak_mib = 0;
  int cancelled = 0;
  std::vector<std::string> failures;
};

void expectOnce(Answers& answers, int n, const std::string& what, Round& round,
                const std::function<bool(int, const std::string&)>& acceptable) {
  // Once the calls' threads are gone no answer can still come, a second one included.
  if (!waitThreads(round.idle_threads)) round.failures.push_back(what + ": the calls' threads did not end");
  auto counts = answers.counts();
  auto text = answers.text();
  int missing = 0, twice = 0, wrong = 0;
  for (int i = 0; i < n; ++i) {
    if (counts[i] == 0) ++missing;
    if (counts[i] > 1) ++twice;
    if (counts[i] > 0 && !acceptable(i, text[i])) {
      if (wrong++ == 0)
        round.failures.push_back(what + ": call " + std::to_string(i) + " answered " + text[i]);
    }
    if (text[i] == cancelledAnswer()) ++round.cancelled;
  }
  if (missing) round.failures.push_back(what + ": " + std::to_string(missing) + " calls unanswered");
  if (twice) round.failures.push_back(what + ": " + std::to_string(twice) + " calls answered twice");
  if (wrong) round.failures.push_back(what + ": " + std::to_string(wrong) + " wrong answers");
}

// All calls in flight, then every other one cancelled (twice over, among cancels of calls that never
// existed) by several threads at once; the rest are released. Cancelled calls say so, the others answer.
void heldThenCancelled(zem::app::WindowBridge& bridge, SlowService& service, int n, int round_no,
                       Round& round) {
  Answers answers(n);
  auto id = [&](int i) { return "r" + std::to_string(round_no) + "-" + std::to_string(i); };
  service.Close();
  inParallel(n, 8, [&](int i) { bridge.Handle(callMessage(id(i)), answers.For(i)); });
  if (!service.WaitHolding(n)) {
    round.failures.push_back("not every call reached the operation");
  }
  round.peak_mib = std::max(round.peak_mib, residentMiB());
  inParallel(3 * n, 4, [&](int k) {
    int i = k % n;
    if (k >= 2 * n) {
      bridge.Handle(cancelMessage("gone-" + id(i)), [](std::string) {});
    } else if (i % 2 == 0) {
      bridge.Handle(cancelMessage(id(i)), [](std::string) {});
    }
  });
  // The cancelled half answers without the gate.
  if (!answers.WaitAnswered(n / 2 + n % 2)) round.failures.push_back("cancelled calls did not answer");
  service.Open();
  answers.WaitAnswered(n);
  expectOnce(answers, n, "held then cancelled", round, [&](int i, const std::string& text) {
    return i % 2 == 0 ? text == cancelledAnswer() : text == resultFor(id(i));
  });
}

// Calls and their cancels sent at the same time from different threads, so that a cancel may come before
// its call, while it runs, or after its answer; every call still answers once, either way.
void racing(zem::app::WindowBridge& bridge, SlowService& service, int n, int round_no, Round& round) {
  Answers answers(n);
  auto id = [&](int i) { return "race" + std::to_string(round_no) + "-" + std::to_string(i); };
  service.Close();
  std::thread canceller([&] {
    for (int i = n - 1; i >= 0; --i) bridge.Handle(cancelMessage(id(i)), [](std::string) {});
  });
  inParallel(n, 4, [&](int i) { bridge.Handle(callMessage(id(i)), answers.For(i)); });
  canceller.join();
  service.Open();
  answers.WaitAnswered(n);
  expectOnce(answers, n, "racing cancels", round, [&](int i, const std::string& text) {
    return text == cancelledAnswer() || text == resultFor(id(i));
  });
}

}  // namespace

int main(int argc, char** argv) {
  int calls = 1000, rounds = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    int value = std::atoi(argv[i + 1]);
    if (flag == "--calls" && value > 1) {
      calls = value;
    } else if (flag == "--rounds" && value > 0) {
      rounds = value;
    } else {
      std::fprintf(stderr, "usage: zem_load_bridge [--calls N] [--rounds N]\n");
      return 2;
    }
  }

  SlowService service;
  zem::bridge::OperationTable operations;
  operations.Add("Hold", &service, &SlowService::Hold, {"tag"});
  zem::app::WindowBridge bridge(operations);

  int idle_threads = threadCount();
  double idle = trimmedMiB();
  double peak = idle, after = idle, first_after = 0;
  std::vector<std::string> failures;
  std::printf("%d calls in flight at once, %d rounds; resident memory idle %.1f MiB\n", calls, rounds, idle);
  for (int r = 0; r < rounds; ++r) {
    Round round;
    round.idle_threads = idle_threads;
    heldThenCancelled(bridge, service, calls, r, round);
    int held_cancelled = round.cancelled;
    round.cancelled = 0;
    racing(bridge, service, calls, r, round);
    after = trimmedMiB();
    if (r == 0) first_after = after;
    peak = std::max(peak, round.peak_mib);
    std::printf("  round %d: peak %.1f MiB, after %.1f MiB; %d of %d held calls cancelled, %d of %d racing\n",
                r + 1, round.peak_mib, after, held_cancelled, calls, round.cancelled, calls);
    for (auto& f : round.failures) failures.push_back("round " + std::to_string(r + 1) + ": " + f);
  }
  std::printf("  resident memory: idle %.1f MiB, peak %.1f MiB, after %.1f MiB (tolerance %.1f MiB)\n", idle,
              peak, after, kToleranceMiB);
  if (after - idle > kToleranceMiB) {
    failures.push_back("memory stayed " + std::to_string(after - idle) + " MiB above its idle figure");
  }
  if (rounds > 1 && after - first_after > kGrowthMiB) {
    failures.push_back("memory grew by " + std::to_string(after - first_after) +
                       " MiB after the first round");
  }
  for (const auto& f : failures) std::printf("FAILED: %s\n", f.c_str());
  if (!failures.empty()) return 1;
  std::printf("checks passed: every call answered once, as its cancel decided; memory back near idle\n");
  return 0;
}
