/*
 * Covers routing by topic, the limit on unread events and the effect of unsubscribing. Publish
 * queues events before it returns, so reads with a zero wait are enough and no threads are needed.
 */
#include "core/common/event_fanout.h"

#include <gtest/gtest.h>

namespace zem {
namespace {

using namespace std::chrono_literals;

TEST(EventFanoutTest, EventsReachOnlyTheirTopicsSubscribers) {
  EventFanout fanout;
  auto mara = fanout.Subscribe(1);
  auto maraAgain = fanout.Subscribe(1);
  auto theo = fanout.Subscribe(2);
  fanout.Publish(1, {"mailbox_update", R"({"mailbox_id":"INBOX"})"});
  // Two subscribers of one topic each get their own copy of the event; one reading does not take
  // it from the other.
  for (auto& q : {mara, maraAgain}) {
    auto e = q->Next(0ms);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, "mailbox_update");
    EXPECT_EQ(e->data, R"({"mailbox_id":"INBOX"})");
  }
  EXPECT_FALSE(theo->Next(0ms));
}

TEST(EventFanoutTest, AQueueThatIsNotReadKeepsOnlyTheNewestEvents) {
  EventFanout fanout;
  auto q = fanout.Subscribe(7);
  // 1005 events numbered from 0 go into a queue of 1000, so 0 to 4 are dropped and "5" is the
  // first left.
  const size_t published = EventQueue::kMaxQueued + 5;
  for (size_t i = 0; i < published; ++i) fanout.Publish(7, {"e", std::to_string(i)});
  auto first = q->Next(0ms);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->data, "5");
  size_t rest = 0;
  while (q->Next(0ms)) ++rest;
  EXPECT_EQ(rest + 1, EventQueue::kMaxQueued);
}

TEST(EventFanoutTest, UnsubscribingClosesTheQueueAndLeavesTheOthers) {
  EventFanout fanout;
  auto a = fanout.Subscribe(1);
  auto b = fanout.Subscribe(1);
  fanout.Unsubscribe(1, a);
  fanout.Publish(1, {"e", "{}"});
  EXPECT_TRUE(a->Closed());
  EXPECT_FALSE(a->Next(0ms));
  EXPECT_TRUE(b->Next(0ms));
  EXPECT_EQ(fanout.SubscriberCount(), 1u);
}

}  // namespace
}  // namespace zem
