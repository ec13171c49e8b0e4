#include "bridge/event_hub.h"

#include <thread>

#include <gtest/gtest.h>

namespace zem::bridge {
namespace {

using namespace std::chrono_literals;

TEST(EventHubTest, EveryOpenStreamGetsEveryEventInOrder) {
  EventHub hub;
  auto a = hub.Open();
  auto b = hub.Open();
  hub.Emit("mail:changed", "INBOX");
  hub.Emit("discussions:changed", "");
  for (auto& s : {a, b}) {
    auto first = s->Next(0ms);
    auto second = s->Next(0ms);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name, "mail:changed");
    EXPECT_EQ(first->data, "\"INBOX\"");
    EXPECT_EQ(second->name, "discussions:changed");
    EXPECT_FALSE(s->Next(0ms));
  }
}

TEST(EventHubTest, AClosedStreamGetsNothingMore) {
  EventHub hub;
  auto a = hub.Open();
  hub.Close(a);
  hub.Emit("menu", "mail");
  EXPECT_FALSE(a->Next(0ms));
  EXPECT_TRUE(a->Closed());
  EXPECT_EQ(hub.OpenCount(), 0u);
}

TEST(EventHubTest, CloseAllWakesAWaitingStream) {
  EventHub hub;
  auto a = hub.Open();
  std::thread closer([&] {
    std::this_thread::sleep_for(20ms);
    hub.CloseAll();
  });
  // Without the wake-up this waits out the hour and the test run's time limit fails it.
  EXPECT_FALSE(a->Next(std::chrono::hours(1)));
  closer.join();
  EXPECT_TRUE(a->Closed());
  EXPECT_TRUE(hub.Open()->Closed());
}

TEST(EventHubTest, MessagesTakeTheEventStreamForm) {
  EventHub hub;
  auto a = hub.Open();
  hub.Emit("notification:open", JSON{{"id", "m1"}, {"subject", "Two\nlines"}});
  auto e = a->Next(0ms);
  ASSERT_TRUE(e);
  // The payload stays on one data line: the line feed is escaped inside the JSON text.
  EXPECT_EQ(FormatEventStreamMessage(*e),
            "event: notification:open\ndata: {\"id\":\"m1\",\"subject\":\"Two\\nlines\"}\n\n");
}

}  // namespace
}  // namespace zem::bridge
