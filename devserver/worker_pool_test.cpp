/*
 * Checks how the pool grows, reuses workers and shuts down. Blockers supplies jobs that hold their
 * workers until released, so a test can freeze the pool at a known load, look at its counts and
 * then let it go on. Its counters share one mutex, and each change wakes the waiting test.
 */
#include "devserver/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zem::devserver {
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
      // Waiting gives up the lock, so other jobs can enter and be counted while this one still
      // holds its worker.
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

TEST(WorkerPoolTest, StartsAWorkerForEachWaitingJobUpToTheCap) {
  struct Case {
    size_t cap;
    int jobs;
    int together;  // how many run at once before the release
  };
  // With a cap of 300, all 250 jobs run at once; with a cap of 4, the other 16 stay queued until
  // the release.
  for (Case c : {Case{300, 250, 250}, Case{4, 20, 4}}) {
    SCOPED_TRACE(c.cap);
    Blockers blockers;
    WorkerPool pool(c.cap);
    for (int i = 0; i < c.jobs; ++i) pool.enqueue(blockers.Job());
    ASSERT_TRUE(blockers.WaitRunning(c.together));
    blockers.Release();
    pool.shutdown();
    EXPECT_EQ(blockers.Most(), c.together);
    EXPECT_EQ(blockers.Finished(), c.jobs);
  }
}

TEST(WorkerPoolTest, IdleWorkersTakeTheNextJobsInsteadOfNewOnes) {
  WorkerPool pool(64);
  Blockers first;
  for (int i = 0; i < 3; ++i) pool.enqueue(first.Job());
  ASSERT_TRUE(first.WaitRunning(3));
  first.Release();
  while (pool.Idle() < 3) std::this_thread::yield();
  Blockers second;
  // All three workers count as idle by now, so the queue never outgrows the idle count and no
  // fourth worker starts.
  for (int i = 0; i < 3; ++i) pool.enqueue(second.Job());
  ASSERT_TRUE(second.WaitRunning(3));
  EXPECT_EQ(pool.Workers(), 3u);
  second.Release();
}

TEST(WorkerPoolTest, ShutdownRunsWhatIsQueuedAndRefusesLaterJobs) {
  Blockers blockers;
  std::atomic<int> ran{0};
  WorkerPool pool(1);
  pool.enqueue(blockers.Job());
  // The only worker is held by the blocker, so these five jobs can run only after the release.
  for (int i = 0; i < 5; ++i) pool.enqueue([&] { ++ran; });
  ASSERT_TRUE(blockers.WaitRunning(1));
  blockers.Release();
  pool.shutdown();
  EXPECT_EQ(ran, 5);
  // A stopped pool drops the job without an error, so the count stays at 5.
  pool.enqueue([&] { ++ran; });
  EXPECT_EQ(ran, 5);
  EXPECT_EQ(pool.Workers(), 0u);
}

}  // namespace
}  // namespace zem::devserver
