#include "core/common/thread_scheduler.h"

#include <atomic>

#include <gtest/gtest.h>

namespace zem {
namespace {

// A bound for waiting on another thread; never a measure of speed.
Context Patience() {
  return Context().WithTimeout(absl::Seconds(20));
}

TEST(ThreadSchedulerTest, RunsTheCallbackAfterTheDelayWithALiveContext) {
  ThreadScheduler s;
  zem::Notification ran;
  std::atomic<bool> live{false};
  auto t = s.After(Context(), absl::Milliseconds(10), [&](const Context& c) {
    live = !c.Done();
    ran.Notify();
  });
  ASSERT_TRUE(ran.WaitForNotification(Patience()));
  EXPECT_TRUE(live);
}

TEST(ThreadSchedulerTest, StoppedOrCancelledTimersNeverRun) {
  std::atomic<int> fired{0};
  Context ctx = Context().WithCancel();
  {
    ThreadScheduler s;
    auto stopped = s.After(Context(), absl::Seconds(30), [&](const Context&) { ++fired; });
    auto cancelled = s.After(ctx, absl::Seconds(30), [&](const Context&) { ++fired; });
    stopped->Stop();
    ctx.Cancel();
    // Destruction joins every thread, so after it nothing can still fire.
  }
  EXPECT_EQ(fired, 0);
}

TEST(ThreadSchedulerTest, DestructionEndsTheContextOfARunningCallback) {
  zem::Notification started;
  std::atomic<bool> saw_end{false};
  {
    ThreadScheduler s;
    auto t = s.After(Context(), absl::ZeroDuration(), [&](const Context& c) {
      started.Notify();
      // Stands for a request that only ends with its context.
      c.SleepFor(absl::Hours(1));
      saw_end = c.Done();
    });
    ASSERT_TRUE(started.WaitForNotification(Patience()));
  }
  EXPECT_TRUE(saw_end);
}

TEST(ThreadSchedulerTest, FinishedThreadsAreReapedByTheNextTimer) {
  ThreadScheduler s;
  auto runOne = [&s] {
    zem::Notification ran;
    auto t = s.After(Context(), absl::ZeroDuration(), [&ran](const Context&) { ran.Notify(); });
    return ran.WaitForNotification(Patience());
  };
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(runOne());
  // A thread counts as finished only once its body has returned, a moment after its callback; so
  // keep starting timers until every earlier one has been joined, within a generous bound.
  Context bound = Patience();
  while (!bound.Done()) {
    ASSERT_TRUE(runOne());
    if (s.Threads() <= 1) break;
    bound.SleepFor(absl::Milliseconds(1));
  }
  EXPECT_LE(s.Threads(), 1u);
}

}  // namespace
}  // namespace zem
