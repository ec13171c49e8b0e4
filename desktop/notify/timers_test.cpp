#include "notify/timers.h"

#include <atomic>

#include <gtest/gtest.h>

#include "notify/watcher_hooks.h"

namespace zem::notify {
namespace {

// A bound for waiting on another thread; never a measure of speed.
Context Patience() {
  return Context().WithTimeout(absl::Seconds(20));
}

TEST(ManualSchedulerTest, FiresOnceAndNeverAfterStopOrCancel) {
  ManualScheduler s;
  Context ctx = Context().WithCancel();
  int fired = 0;
  auto kept = s.After(ctx, absl::Seconds(1), [&](const Context&) { ++fired; });
  auto stopped = s.After(ctx, absl::Seconds(1), [&](const Context&) { fired += 100; });
  Context other = Context().WithCancel();
  auto cancelled = s.After(other, absl::Seconds(1), [&](const Context&) { fired += 1000; });
  stopped->Stop();
  other.Cancel();
  EXPECT_EQ(s.Pending(), 1u);
  EXPECT_EQ(s.FireAll(), 1u);
  EXPECT_EQ(s.FireAll(), 0u);
  EXPECT_EQ(fired, 1);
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

TEST(DebounceTest, ABurstLeavesOneTimerAtTheDelayAfterTheLastCall) {
  auto s = std::make_shared<ManualScheduler>();
  int runs = 0;
  Debounce d(Context(), s, kSettleDelay, [&](const Context&) { ++runs; });
  for (int i = 0; i < 10; ++i) d.Arm();
  EXPECT_EQ(s->Started(), 10u);
  ASSERT_EQ(s->PendingDelays(), std::vector<absl::Duration>{absl::Milliseconds(1500)});
  s->FireAll();
  EXPECT_EQ(runs, 1);
  d.Arm();
  s->FireAll();
  EXPECT_EQ(runs, 2);
}

TEST(DebounceTest, NothingFiresOnceTheContextIsCancelled) {
  auto s = std::make_shared<ManualScheduler>();
  Context ctx = Context().WithCancel();
  int runs = 0;
  Debounce d(ctx, s, kSettleDelay, [&](const Context&) { ++runs; });
  d.Arm();
  ctx.Cancel();
  d.Arm();
  EXPECT_EQ(s->FireAll(), 0u);
  EXPECT_EQ(runs, 0);
}

TEST(DebounceTest, RealTimersStopWithTheContext) {
  auto s = std::make_shared<ThreadScheduler>();
  Context ctx = Context().WithCancel();
  std::atomic<int> runs{0};
  {
    Debounce d(ctx, s, kSettleDelay, [&](const Context&) { ++runs; });
    d.Arm();
    d.Arm();
    ctx.Cancel();
  }
  s.reset();  // joins: whatever was going to run has run
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace zem::notify
