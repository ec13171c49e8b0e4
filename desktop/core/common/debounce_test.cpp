/*
 * Exercises the debounce mostly on a hand-fired scheduler, where no real time passes and the
 * pending timers can be counted. The last test uses real threads to show that the same stop and
 * cancel paths hold there.
 */
#include "core/common/debounce.h"

#include <atomic>

#include <gtest/gtest.h>

#include "core/common/thread_scheduler.h"
#include "testsupport/manual_scheduler.h"

namespace zem {
namespace {

using testing::ManualScheduler;

constexpr absl::Duration kDelay = absl::Milliseconds(1500);

TEST(DebounceTest, ABurstLeavesOneTimerAtTheDelayAfterTheLastCall) {
  auto s = std::make_shared<ManualScheduler>();
  int runs = 0;
  Debounce d(Context(), s, kDelay, [&](const Context&) { ++runs; });
  for (int i = 0; i < 10; ++i) d.Arm();
  // Each of the ten calls starts a timer, but nine are stopped again, which leaves a single
  // pending delay.
  EXPECT_EQ(s->Started(), 10u);
  ASSERT_EQ(s->PendingDelays(), std::vector<absl::Duration>{kDelay});
  s->FireAll();
  EXPECT_EQ(runs, 1);
  // Firing does not use the debounce up: arming again runs the callback a second time.
  d.Arm();
  s->FireAll();
  EXPECT_EQ(runs, 2);
}

TEST(DebounceTest, NothingFiresOnceTheContextIsCancelled) {
  auto s = std::make_shared<ManualScheduler>();
  Context ctx = Context().WithCancel();
  int runs = 0;
  Debounce d(ctx, s, kDelay, [&](const Context&) { ++runs; });
  d.Arm();
  ctx.Cancel();
  // Arming after the cancel must not bring the callback back.
  d.Arm();
  EXPECT_EQ(s->FireAll(), 0u);
  EXPECT_EQ(runs, 0);
}

TEST(DebounceTest, DestroyingItStopsThePendingTimer) {
  auto s = std::make_shared<ManualScheduler>();
  int runs = 0;
  {
    Debounce d(Context(), s, kDelay, [&](const Context&) { ++runs; });
    d.Arm();
  }
  EXPECT_EQ(s->FireAll(), 0u);
  EXPECT_EQ(runs, 0);
}

TEST(DebounceTest, RealTimersStopWithTheContext) {
  auto s = std::make_shared<ThreadScheduler>();
  Context ctx = Context().WithCancel();
  std::atomic<int> runs{0};
  {
    Debounce d(ctx, s, kDelay, [&](const Context&) { ++runs; });
    d.Arm();
    d.Arm();
    // The cancel comes well within the 1.5 second delay, so both sleeping threads wake without
    // running the callback.
    ctx.Cancel();
  }
  s.reset();  // joins: whatever was going to run has run
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace zem
