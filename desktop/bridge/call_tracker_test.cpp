/*
 * Checks whom a cancel reaches: calls in flight and calls that begin after it, but not those that
 * ended or carry no id. The last two tests watch the bound on remembered cancels and that claimed
 * ones stop counting against it.
 */
#include "bridge/call_tracker.h"

#include <gtest/gtest.h>

namespace zem::bridge {
namespace {

TEST(CallTrackerTest, CancelEndsOnlyTheCallWithThatId) {
  CallTracker tracker;
  auto a = tracker.Begin("a", Context::Background());
  auto b = tracker.Begin("b", Context::Background());
  EXPECT_EQ(tracker.InFlight(), 2u);
  tracker.Cancel("a");
  EXPECT_TRUE(a->context().Done());
  EXPECT_FALSE(b->context().Done());
}

TEST(CallTrackerTest, ACancelThatOvertakesItsCallStillCancelsIt) {
  CallTracker tracker;
  tracker.Cancel("early");
  auto call = tracker.Begin("early", Context::Background());
  EXPECT_TRUE(call->context().Done());
  // Remembered once: a later call reusing the id starts live.
  auto again = tracker.Begin("early", Context::Background());
  EXPECT_FALSE(again->context().Done());
}

TEST(CallTrackerTest, FinishedCallsAreForgotten) {
  CallTracker tracker;
  Context ctx;
  {
    auto call = tracker.Begin("x", Context::Background());
    // The copy shares its cancel state with the scope's context, so a cancel that still reached
    // the ended call would show here.
    ctx = call->context();
  }
  EXPECT_EQ(tracker.InFlight(), 0u);
  tracker.Cancel("x");  // now only remembered as an early cancel
  EXPECT_FALSE(ctx.Done());
}

TEST(CallTrackerTest, CallsWithoutAnIdFollowTheirParentOnly) {
  CallTracker tracker;
  Context parent = Context::Background().WithCancel();
  auto call = tracker.Begin("", parent);
  EXPECT_EQ(tracker.InFlight(), 0u);
  // Were the empty id tracked or remembered, this could end calls that have nothing in common.
  tracker.Cancel("");
  EXPECT_FALSE(call->context().Done());
  parent.Cancel();
  EXPECT_TRUE(call->context().Done());
}

TEST(CallTrackerTest, EarlyCancelsAreBounded) {
  CallTracker tracker;
  tracker.Cancel("first");
  // 1001 cancels compete for 256 places: "first" goes when id255 arrives, and id744 to id999 are
  // left.
  for (int i = 0; i < 1000; ++i) tracker.Cancel("id" + std::to_string(i));
  EXPECT_FALSE(tracker.Begin("first", Context::Background())->context().Done());
  EXPECT_TRUE(tracker.Begin("id999", Context::Background())->context().Done());
}

TEST(CallTrackerTest, AnEarlyCancelIsKeptWhileOthersAreClaimedByTheirCalls) {
  CallTracker tracker;
  tracker.Cancel("waiting");
  // Each pass removes its own id again, so the order holds at most two. If claimed ids stayed in
  // it, "waiting" would be pushed out long before the end.
  for (int i = 0; i < 1000; ++i) {
    std::string id = "claimed" + std::to_string(i);
    tracker.Cancel(id);
    EXPECT_TRUE(tracker.Begin(id, Context::Background())->context().Done());
  }
  EXPECT_TRUE(tracker.Begin("waiting", Context::Background())->context().Done());
}

}  // namespace
}  // namespace zem::bridge
