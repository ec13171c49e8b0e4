/*
 * Checks the rules that cancellable contexts and the one-shot Notification keep. The tests follow
 * an ending from the context it started in to copies, children, callbacks, sleeps and waits. They
 * also pin down which error is reported. Where something has to be woken, a second thread cancels
 * after a short pause while the main thread blocks.
 */
#include "core/common/context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace zem {
namespace {

TEST(Context, CancelGivesTheContextsOwnErrorAndTheFirstReasonWins) {
  Context ctx;
  EXPECT_FALSE(ctx.Done());
  EXPECT_FALSE(ctx.Err().has_value());

  // A copy shares its state with the original, so cancelling the copy ends ctx too. The later
  // reason "shutting down" is ignored because the plain Cancel came first.
  Context copy = ctx;
  copy.Cancel();
  ctx.Cancel("shutting down");
  ASSERT_TRUE(ctx.Done());
  EXPECT_EQ(ctx.Err()->kind, ErrorKind::Cancelled);
  EXPECT_EQ(ctx.Err()->text(), "context canceled");

  Context other;
  other.Cancel("session closed");
  EXPECT_EQ(other.Err()->text(), "session closed");
}

TEST(Context, CancellationFlowsFromParentToChildrenOnly) {
  Context parent;
  Context child = parent.WithCancel();
  Context grandchild = child.WithTimeout(absl::Hours(1));
  Context sibling = parent.WithCancel();

  // Ending the middle of the tree reaches the grandchild long before its own hour is up, and
  // leaves the parent and the sibling running.
  child.Cancel();
  EXPECT_TRUE(grandchild.Done());
  EXPECT_FALSE(parent.Done());
  EXPECT_FALSE(sibling.Done());

  parent.Cancel("bye");
  ASSERT_TRUE(sibling.Done());
  EXPECT_EQ(sibling.Err()->text(), "bye");

  // A context made from one that already ended starts out ended.
  Context late = parent.WithCancel();
  ASSERT_TRUE(late.Done());
  EXPECT_EQ(late.Err()->text(), "bye");
}

TEST(Context, DeadlinesTakeTheEarlierOfParentAndChild) {
  const absl::Time soon = absl::Now() + absl::Minutes(5);
  Context parent = Context().WithDeadline(soon);
  // Two hours lies beyond the parent's five minutes, so the child reports exactly the parent's
  // time; one second lies within it, so there the child's own deadline counts.
  EXPECT_EQ(parent.WithTimeout(absl::Hours(2)).Deadline(), soon);
  EXPECT_LT(*parent.WithTimeout(absl::Seconds(1)).Deadline(), soon);
  EXPECT_FALSE(Context().Deadline().has_value());

  // A deadline already in the past ends the context at once, with its own error kind, and the
  // parent stays live.
  Context expired = parent.WithDeadline(absl::Now() - absl::Seconds(1));
  ASSERT_TRUE(expired.Done());
  EXPECT_EQ(expired.Err()->kind, ErrorKind::DeadlineExceeded);
  EXPECT_EQ(expired.Err()->text(), "context deadline exceeded");
  EXPECT_FALSE(parent.Done());
}

TEST(Context, OnCancelRunsOnceWhileRegistered) {
  Context ctx;
  int calls = 0;
  int dropped_calls = 0;
  auto reg = ctx.OnCancel([&] { ++calls; });
  EXPECT_TRUE(static_cast<bool>(reg));
  {
    // This registration goes out of scope before the cancel, which unregisters its callback.
    auto dropped = ctx.OnCancel([&] { ++dropped_calls; });
  }
  ctx.Cancel();
  ctx.Cancel();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(dropped_calls, 0);

  // Registering on an ended context gives an empty registration and does not call back, so a
  // caller has to test for that case itself.
  bool ran = false;
  auto after = ctx.OnCancel([&] { ran = true; });
  EXPECT_FALSE(static_cast<bool>(after));
  EXPECT_FALSE(ran);
}

TEST(Context, SleepEndsEarlyOnlyWhenTheContextEnds) {
  Context ctx;
  EXPECT_TRUE(ctx.SleepFor(absl::Milliseconds(1)));

  // The lambda captures a copy of ctx, which still cancels the context the main thread sleeps on.
  std::thread canceller([ctx] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ctx.Cancel();
  });
  // An hour-long sleep that the test outlives proves the cancel woke it.
  EXPECT_FALSE(ctx.SleepFor(absl::Hours(1)));
  canceller.join();

  Context timed = Context().WithTimeout(absl::Milliseconds(10));
  EXPECT_FALSE(timed.SleepFor(absl::Hours(1)));
  EXPECT_EQ(timed.Err()->kind, ErrorKind::DeadlineExceeded);
}

TEST(Notification, WakesEveryWaiterOrGivesUpWithItsContext) {
  Notification done;
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      if (done.WaitForNotification(Context())) ++woken;
    });
  }
  // Some threads may already be waiting and others may not have started yet; both must see the
  // notification, and so must the late wait below.
  done.Notify();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(woken.load(), 4);
  EXPECT_TRUE(done.HasBeenNotified());
  EXPECT_TRUE(done.WaitForNotification(Context()));

  Notification never;
  Context ctx;
  std::thread canceller([ctx] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ctx.Cancel();
  });
  EXPECT_FALSE(never.WaitForNotification(ctx));
  canceller.join();

  EXPECT_FALSE(never.WaitForNotification(Context().WithTimeout(absl::Milliseconds(5))));
}

}  // namespace
}  // namespace zem
