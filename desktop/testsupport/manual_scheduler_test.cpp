/*
 * Checks which timers FireAll runs: pending ones once, stopped or cancelled ones never, and new
 * ones only on the next call.
 */
#include "testsupport/manual_scheduler.h"

#include <gtest/gtest.h>

namespace zem::testing {
namespace {

TEST(ManualSchedulerTest, FiresOnceAndNeverAfterStopOrCancel) {
  ManualScheduler s;
  Context ctx = Context().WithCancel();
  // The callbacks add 1, 100 and 1000, so the total shows which ran; 101 would mean the stopped
  // one did.
  int fired = 0;
  auto kept = s.After(ctx, absl::Seconds(1), [&](const Context&) { ++fired; });
  auto stopped = s.After(ctx, absl::Seconds(2), [&](const Context&) { fired += 100; });
  Context other = Context().WithCancel();
  auto cancelled = s.After(other, absl::Seconds(3), [&](const Context&) { fired += 1000; });
  stopped->Stop();
  other.Cancel();
  EXPECT_EQ(s.Pending(), 1u);
  EXPECT_EQ(s.PendingDelays(), std::vector<absl::Duration>{absl::Seconds(1)});
  EXPECT_EQ(s.FireAll(), 1u);
  EXPECT_EQ(s.FireAll(), 0u);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(s.Started(), 3u);
}

TEST(ManualSchedulerTest, ATimerStartedByACallbackWaitsForTheNextFiring) {
  ManualScheduler s;
  int fired = 0;
  std::unique_ptr<Timer> later;
  auto first = s.After(Context(), absl::Seconds(1), [&](const Context&) {
    ++fired;
    later = s.After(Context(), absl::Seconds(1), [&](const Context&) { ++fired; });
  });
  // The due timers are collected before the first callback runs, so the one it starts is not
  // counted here.
  EXPECT_EQ(s.FireAll(), 1u);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(s.FireAll(), 1u);
  EXPECT_EQ(fired, 2);
}

}  // namespace
}  // namespace zem::testing
