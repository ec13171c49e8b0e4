#include "core/common/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zem {
namespace {

// Jobs that stay running until released, as event streams do; it remembers how many ran at once.
class Blockers {
 public:
  std::function<void()> Job() {
    return [this] {
      std::unique_lock lock(mu_);
      ++running_;
      most_ = std::max(most_, running_);
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
      --running_;
      ++finished_;
      changed_.notify_all();
    };
  }
  // A bound against hanging: a pool that cannot run them all would otherwise block the suite.
  bool WaitRunning(int n) {
    std::unique_lock lock(mu_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return running_ >= n; });
  }
  void Release() {
    std::lock_guard lock(mu_);
    released_ = true;
    changed_.notify_all();
  }
  int Most() {
    std::lock_guard lock(mu_);
    return most_;
  }
  int Finished() {
    std::lock_guard lock(mu_);
    return finished_;
  }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  int running_ = 0, most_ = 0, finished_ = 0;
  bool released_ = false;
};

// A bound against hanging, for waits on what other threads do; reaching it fails the test.
bool eventually(const std::function<bool()>& done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(WorkPoolTest, StartsAThreadForEachWaitingJobUpToTheCap) {
  struct Case {
    size_t cap;
    int jobs;
    int together;  // how many run at once before the release
  };
  for (Case c : {Case{300, 250, 250}, Case{4, 20, 4}}) {
    SCOPED_TRACE(c.cap);
    Blockers blockers;
    WorkPool pool(c.cap);
    for (int i = 0; i < c.jobs; ++i) pool.Run(blockers.Job());
    ASSERT_TRUE(blockers.WaitRunning(c.together));
    EXPECT_EQ(pool.Queued(), static_cast<size_t>(c.jobs - c.together));
    blockers.Release();
    pool.Shutdown();
    EXPECT_EQ(blockers.Most(), c.together);
    EXPECT_EQ(pool.MostThreads(), static_cast<size_t>(c.together));
    EXPECT_EQ(blockers.Finished(), c.jobs);
  }
}

TEST(WorkPoolTest, IdleThreadsTakeTheNextJobsInsteadOfNewOnes) {
  WorkPool pool(64);
  Blockers first;
  for (int i = 0; i < 3; ++i) pool.Run(first.Job());
  ASSERT_TRUE(first.WaitRunning(3));
  first.Release();
  ASSERT_TRUE(eventually([&] { return pool.Idle() == 3; }));
  Blockers second;
  for (int i = 0; i < 3; ++i) pool.Run(second.Job());
  ASSERT_TRUE(second.WaitRunning(3));
  EXPECT_EQ(pool.Threads(), 3u);
  second.Release();
  pool.Shutdown();
}

// Held jobs (a slow server) take threads of their own; the short ones behind them still run, however few
// the cores, and only past the cap does work wait for a thread.
TEST(WorkPoolTest, HeldJobsDoNotKeepShortOnesWaiting) {
  WorkPool pool(16);
  Blockers held;
  for (int i = 0; i < 12; ++i) pool.Run(held.Job());
  ASSERT_TRUE(held.WaitRunning(12));
  std::atomic<int> short_done{0};
  for (int i = 0; i < 200; ++i) pool.Run([&] { ++short_done; });
  EXPECT_TRUE(eventually([&] { return short_done == 200; }));
  EXPECT_EQ(held.Finished(), 0);
  EXPECT_LE(pool.MostThreads(), 16u);
  held.Release();
  pool.Shutdown();
}

// A job still waiting for a thread is answered the moment its context ends, though every thread is held.
TEST(WorkPoolTest, CancellingQueuedWorkDropsItAtOnce) {
  WorkPool pool(1);
  Blockers held;
  pool.Run(held.Job());
  ASSERT_TRUE(held.WaitRunning(1));
  std::vector<Context> ctxs;
  std::atomic<int> ran{0}, dropped{0};
  std::atomic<int> ran_second{0};
  for (int i = 0; i < 3; ++i) {
    ctxs.push_back(Context::Background().WithCancel());
    pool.Run(
        ctxs.back(),
        [&, i] {
          ++ran;
          if (i == 1) ++ran_second;
        },
        [&] { ++dropped; });
  }
  ctxs[1].Cancel();
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(pool.Queued(), 2u);
  EXPECT_EQ(held.Finished(), 0);
  held.Release();
  pool.Shutdown();
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(ran_second, 0);
  EXPECT_EQ(dropped, 1);
}

TEST(WorkPoolTest, WorkWhoseContextHasEndedIsDroppedBeforeRunReturns) {
  WorkPool pool(2);
  Context ctx = Context::Background().WithCancel();
  ctx.Cancel();
  bool ran = false, dropped = false;
  pool.Run(
      ctx, [&] { ran = true; }, [&] { dropped = true; });
  EXPECT_TRUE(dropped);
  pool.Shutdown();
  EXPECT_FALSE(ran);
}

// Cancels racing the threads that take the jobs: every job still ends exactly one way.
TEST(WorkPoolTest, EachJobRunsOrIsDroppedExactlyOnce) {
  constexpr int kJobs = 2000;
  std::vector<Context> ctxs;
  for (int i = 0; i < kJobs; ++i) ctxs.push_back(Context::Background().WithCancel());
  std::vector<std::atomic<int>> ends(kJobs);
  {
    WorkPool pool(3);
    std::thread canceller([&] {
      for (int i = kJobs - 1; i >= 0; i -= 2) ctxs[i].Cancel();
    });
    for (int i = 0; i < kJobs; ++i)
      pool.Run(
          ctxs[i], [&, i] { ++ends[i]; }, [&, i] { ++ends[i]; });
    canceller.join();
  }
  int wrong = 0;
  for (auto& e : ends) wrong += e != 1;
  EXPECT_EQ(wrong, 0);
}

TEST(WorkPoolTest, IdleThreadsEndAndNewWorkStartsOthers) {
  WorkPool pool(8, absl::Milliseconds(20));
  Blockers first;
  for (int i = 0; i < 4; ++i) pool.Run(first.Job());
  ASSERT_TRUE(first.WaitRunning(4));
  first.Release();
  EXPECT_TRUE(eventually([&] { return pool.Threads() == 0; }));
  std::atomic<bool> ran{false};
  pool.Run([&] { ran = true; });
  EXPECT_TRUE(eventually([&] { return ran.load(); }));
}

TEST(WorkPoolTest, ShutdownRunsWhatIsQueuedAndDropsLaterWork) {
  Blockers blockers;
  std::atomic<int> ran{0};
  WorkPool pool(1);
  pool.Run(blockers.Job());
  for (int i = 0; i < 5; ++i) pool.Run([&] { ++ran; });
  ASSERT_TRUE(blockers.WaitRunning(1));
  blockers.Release();
  pool.Shutdown();
  EXPECT_EQ(ran, 5);
  pool.Run([&] { ++ran; });
  bool dropped = false;
  pool.Run(
      Context::Background(), [&] { ++ran; }, [&] { dropped = true; });
  EXPECT_EQ(ran, 5);
  EXPECT_TRUE(dropped);
  EXPECT_EQ(pool.Threads(), 0u);
}

}  // namespace
}  // namespace zem
