// The window's bridge under a thousand calls in flight at once and a storm of cancels, through the same
// dispatch, call tracking and answers that the page's messages take. The operation holds every call until
// it is released or cancelled, so the pool's threads are all busy and the rest of the calls wait for one.
// Each round checks that every call is answered exactly once, and with what its cancel (or its absence)
// decides, and that the calls never had more threads than the pool's cap.
//
// Memory is checked as live bytes (what the program holds allocated), not resident pages: the allocator
// keeps freed pages in per-thread arenas whose number follows the core count, so resident pages differ by
// machine without any leak. Live bytes must settle after the first round and then stay flat: a leak of a
// single allocation per call fails. `--leak BYTES` makes the operation keep that many bytes per call, to
// show that the check catches a leak. Exits 1 when a check fails.
//
// Then a stream of hostile bodies (a megabyte of brackets, broken JSON, one over the size limit) must each
// be refused with its text, cost at most a few times its own size while it is read, and leave nothing.
//
//   zem_load_bridge [--calls N] [--rounds N] [--leak BYTES]
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "bridge/limits.h"
#include "bridge/operation_table.h"
#include "core/common/context.h"
#include "main/window_bridge.h"

// Bytes handed out through operator new: in use, and the most at once since the last mark.
namespace {
std::atomic<long long> g_in_use{0};
std::atomic<long long> g_peak{0};

void* counted(size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (!p) throw std::bad_alloc();
  long long now = g_in_use += static_cast<long long>(malloc_usable_size(p));
  for (long long peak = g_peak.load(); now > peak && !g_peak.compare_exchange_weak(peak, now);) {
  }
  return p;
}

void uncounted(void* p) {
  if (!p) return;
  g_in_use -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
}  // namespace

void* operator new(size_t n) {
  return counted(n);
}
void* operator new[](size_t n) {
  return counted(n);
}
void operator delete(void* p) noexcept {
  uncounted(p);
}
void operator delete[](void* p) noexcept {
  uncounted(p);
}
void operator delete(void* p, size_t) noexcept {
  uncounted(p);
}
void operator delete[](void* p, size_t) noexcept {
  uncounted(p);
}

namespace {

using zem::Context;
using zem::bridge::JSON;

// What the calls may leave allocated for good once settled: the pool's threads and the call tracker's
// remembered cancels, bounded by the pool's cap and the tracker's bound whatever the core count.
constexpr double kSettleKiB = 2048;
// Rounds before the growth is measured, while the figure above settles.
constexpr int kWarmRounds = 2;
// Growth per call from the settled figure to the last rounds' (the lower of two rounds each). The smallest
// allocation takes 32 bytes, so a leak of one allocation per call exceeds it.
constexpr double kGrowthPerCall = 8;
// What any call costs while it is handled besides its body: its answer, its tracking, its closures.
constexpr double kCallOverhead = 64 * 1024;
// A bound against hanging when an answer never comes; reaching it fails the run.
constexpr auto kAnswerLimit = std::chrono::seconds(60);

// Bytes allocated and not freed, in every arena and in mapped chunks.
double liveKiB() {
  struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / 1024.0;
}

// Only printed: it follows the allocator's arenas, not what the program holds.
double residentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Once no call is left, no answer can still come, a second one included.
bool waitCallsDone(zem::app::WindowBridge& bridge) {
  auto until = std::chrono::steady_clock::now() + kAnswerLimit;
  while (bridge.Running() > 0) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Holds each call until the gate opens or the call's context ends, as a slow server would.
class SlowService {
 public:
  explicit SlowService(size_t leak) : leak_(leak) {}

  zem::Result<std::string> Hold(const Context& ctx, std::string tag) {
    // The deliberate leak of --leak: kept and never freed.
    if (leak_ > 0) kept_.store(new std::vector<char>(leak_, 'x'));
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
  size_t leak_;
  std::atomic<std::vector<char>*> kept_{nullptr};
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
  double peak_mib = 0;
  int cancelled = 0;
  std::vector<std::string> failures;
};

void expectOnce(zem::app::WindowBridge& bridge, Answers& answers, int n, const std::string& what,
                Round& round, const std::function<bool(int, const std::string&)>& acceptable) {
  if (!waitCallsDone(bridge)) round.failures.push_back(what + ": the calls did not end");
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

// All calls in flight (as many running as the pool has threads, the rest waiting for one), then every other
// one cancelled (twice over, among cancels of calls that never existed) by several threads at once; the
// rest are released. Cancelled calls say so at once, running or waiting; the others answer.
void heldThenCancelled(zem::app::WindowBridge& bridge, SlowService& service, int n, int round_no,
                       Round& round) {
  Answers answers(n);
  auto id = [&](int i) { return "r" + std::to_string(round_no) + "-" + std::to_string(i); };
  service.Close();
  inParallel(n, 8, [&](int i) { bridge.Handle(callMessage(id(i)), answers.For(i)); });
  int running = std::min(n, static_cast<int>(zem::bridge::kCallThreads));
  if (!service.WaitHolding(running)) {
    round.failures.push_back("fewer than " + std::to_string(running) + " calls reached the operation");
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
  expectOnce(bridge, answers, n, "held then cancelled", round, [&](int i, const std::string& text) {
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
  expectOnce(bridge, answers, n, "racing cancels", round, [&](int i, const std::string& text) {
    return text == cancelledAnswer() || text == resultFor(id(i));
  });
}

// Hostile bodies through the page's path, each sent `times` times: every one refused with its text, none
// costing more than a few times its own size while it is read, and live memory the same afterwards.
void hostileBodies(zem::app::WindowBridge& bridge, int times, std::vector<std::string>& failures) {
  struct Case {
    std::string what, args, want;
  };
  std::string deep_objects;
  for (int i = 0; i < (1 << 20) / 5; ++i) deep_objects += "{\"a\":";
  // The first is honest: what it costs is what the others may cost for their size.
  const Case cases[] = {
      {"an honest 1 MiB text", JSON::array({std::string(1 << 20, 'a')}).dump(), "{\"result\":\"aaa"},
      {"1 MiB of [", std::string(1 << 20, '['), "nested more than"},
      {"1 MiB of {\"a\":", deep_objects, "nested more than"},
      {"broken JSON", "[\"unfinished", "the body is not valid JSON"},
      {"over the size limit", std::string(zem::bridge::kMaxBody + 1, ' '), "the body is larger than"},
  };
  malloc_trim(0);
  double live_before = liveKiB();
  double honest = 0;  // times its size
  for (const auto& c : cases) {
    std::string message =
        JSON{{"type", "call"}, {"id", "hostile"}, {"name", "Hold"}, {"args", c.args}}.dump();
    long long most = 0;
    int wrong = 0;
    std::string answered;
    for (int i = 0; i < times; ++i) {
      long long base = g_in_use.load();
      g_peak = base;
      Answers answers(1);
      bridge.Handle(message, answers.For(0));
      if (!answers.WaitAnswered(1)) {
        failures.push_back(c.what + ": no answer");
        return;
      }
      waitCallsDone(bridge);
      most = std::max(most, g_peak.load() - base);
      answered = answers.text()[0];
      if (answered.find(c.want) == std::string::npos) ++wrong;
    }
    double ratio = static_cast<double>(most) / static_cast<double>(message.size());
    std::printf("  %-22s %6.1f MiB body: at most %5.1f MiB more while read (%4.1f times its size); %.60s\n",
                c.what.c_str(), static_cast<double>(message.size()) / (1 << 20),
                static_cast<double>(most) / (1 << 20), ratio, answered.c_str());
    if (honest == 0) {
      honest = ratio;
      continue;
    }
    if (wrong > 0)
      failures.push_back(c.what + ": " + std::to_string(wrong) + " answers were not refusals, e.g. " +
                         answered);
    if (static_cast<double>(most) > honest * static_cast<double>(message.size()) + kCallOverhead) {
      failures.push_back(c.what + ": reading it took " + std::to_string(ratio) +
                         " times its size, an honest body " + std::to_string(honest));
    }
  }
  malloc_trim(0);
  double live_after = liveKiB();
  std::printf("  live memory: %.0f KiB before the hostile bodies, %.0f KiB after\n", live_before, live_after);
  if (live_after - live_before > kSettleKiB) {
    failures.push_back("live memory grew by " + std::to_string(live_after - live_before) +
                       " KiB over the hostile bodies");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The allocator's per-thread caches keep freed chunks that it still counts as allocated: tens of KiB that
  // come and go with which thread ran which call. The check runs without them, so that live bytes are the
  // program's own; the arenas, whose number follows the core count, stay as they are.
  if (!std::getenv("ZEM_LOAD_NO_TCACHE")) {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::string t = tunables && *tunables ? std::string(tunables) + ":" : std::string();
    t += "glibc.malloc.tcache_count=0";
    setenv("GLIBC_TUNABLES", t.c_str(), 1);
    setenv("ZEM_LOAD_NO_TCACHE", "1", 1);
    execv("/proc/self/exe", argv);
    std::perror("zem_load_bridge: running again without the allocator's thread caches");
  }
  int calls = 1000, rounds = 10;
  long leak = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    long value = std::atol(argv[i + 1]);
    if (flag == "--calls" && value > 1) {
      calls = static_cast<int>(value);
    } else if (flag == "--rounds" && value > 0) {
      rounds = static_cast<int>(value);
    } else if (flag == "--leak" && value > 0) {
      leak = value;
    } else {
      std::fprintf(stderr, "usage: zem_load_bridge [--calls N] [--rounds N] [--leak BYTES]\n");
      return 2;
    }
  }

  SlowService service(static_cast<size_t>(leak));
  zem::bridge::OperationTable operations;
  operations.Add("Hold", &service, &SlowService::Hold, {"tag"});
  zem::app::WindowBridge bridge(operations);

  malloc_trim(0);
  double idle = liveKiB();
  std::vector<double> after;
  std::vector<std::string> failures;
  std::printf("%d calls in flight at once, %d rounds%s; live memory idle %.0f KiB, resident %.1f MiB\n",
              calls, rounds, leak > 0 ? (", leaking " + std::to_string(leak) + " bytes a call").c_str() : "",
              idle, residentMiB());
  for (int r = 0; r < rounds; ++r) {
    Round round;
    heldThenCancelled(bridge, service, calls, r, round);
    int held_cancelled = round.cancelled;
    round.cancelled = 0;
    racing(bridge, service, calls, r, round);
    after.push_back(liveKiB());
    std::printf(
        "  round %d: live %.0f KiB after (resident %.1f MiB at the peak, %.1f after); %d of %d held calls "
        "cancelled, %d of %d racing\n",
        r + 1, after.back(), round.peak_mib, residentMiB(), held_cancelled, calls, round.cancelled, calls);
    for (auto& f : round.failures) failures.push_back("round " + std::to_string(r + 1) + ": " + f);
  }
  size_t most = bridge.pool().MostThreads();
  std::printf("  threads: at most %zu for %d calls at once (cap %zu)\n", most, calls,
              zem::bridge::kCallThreads);
  if (most > zem::bridge::kCallThreads) {
    failures.push_back("the calls took " + std::to_string(most) + " threads, more than the pool's cap");
  }
  // Settled: the lower of the two rounds after the warm ones; last: the lower of the last two.
  int n = static_cast<int>(after.size());
  if (n >= kWarmRounds + 4) {
    double settled = std::min(after[kWarmRounds], after[kWarmRounds + 1]);
    double last = std::min(after[n - 2], after[n - 1]);
    double between = 2.0 * calls * (n - 2 - kWarmRounds);
    double per_call = (last - settled) * 1024.0 / between;
    std::printf(
        "  live memory: idle %.0f KiB, settled %.0f KiB (+%.0f, tolerance %.0f), last %.0f KiB (%+.1f bytes "
        "a "
        "call over %.0f calls, tolerance %.0f)\n",
        idle, settled, settled - idle, kSettleKiB, last, per_call, between, kGrowthPerCall);
    if (settled - idle > kSettleKiB) {
      failures.push_back("live memory stayed " + std::to_string(settled - idle) +
                         " KiB above its idle figure");
    }
    if (per_call > kGrowthPerCall) {
      failures.push_back("live memory grew by " + std::to_string(per_call) + " bytes a call");
    }
  } else {
    std::printf("  live memory: not checked with fewer than %d rounds\n", kWarmRounds + 4);
  }
  std::printf("hostile bodies, each 10 times:\n");
  hostileBodies(bridge, 10, failures);
  for (const auto& f : failures) std::printf("FAILED: %s\n", f.c_str());
  if (!failures.empty()) return 1;
  std::printf(
      "checks passed: every call answered once, as its cancel decided; threads bounded; no growth; hostile "
      "bodies refused at little cost\n");
  return 0;
}
