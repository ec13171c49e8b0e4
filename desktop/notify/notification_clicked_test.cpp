/*
 * Drives notificationClicked through hooks that write switches, window calls and events into one
 * order list, with a fake shell standing for the window and the page. The tests set the current
 * account or the outcome of a switch, click with a small set of keys and values, and compare what
 * was recorded. The last test sends the click through a fake notifier instead of calling the
 * handler directly.
 */
#include "notify/notification_clicked.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/models/json.h"
#include "core/models/mail.h"
#include "platform/fake/fake_notifier.h"
#include "platform/fake/fake_shell.h"

namespace zem::notify {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Data = platform::NotificationData;

// The service side of a click: a current account, a switch that may fail, a window and the page.
struct ClickFixture : ::testing::Test {
  platform::FakeShell shell;
  std::optional<std::string> current = "acc-1";
  std::vector<std::string> switches;
  Status switchResult;
  // Order of what the user sees: switches and the window before the event.
  std::vector<std::string> order;

  // The lambdas read the members through this at the moment they run, so a test may change current
  // or switchResult before or after calling hooks(). They must not outlive the fixture.
  ClickHooks hooks() {
    ClickHooks h;
    h.currentAccount = [this] { return current; };
    h.switchAccount = [this](const std::string& id) {
      switches.push_back(id);
      order.push_back("switch");
      // Only a successful switch moves the current account: after a failed switch to "gone",
      // currentAccount still reports "acc-1".
      if (switchResult.ok()) current = id;
      return switchResult;
    };
    h.showWindow = [this] {
      order.push_back("window");
      shell.ShowWindow();
      shell.FocusWindow();
    };
    h.emit = [this](std::string_view name, const nlohmann::ordered_json& payload) {
      order.push_back("emit");
      shell.Emit(name, payload);
    };
    return h;
  }

  // An ASSERT macro cannot be used in a function that returns a value, so the size is checked with
  // EXPECT and an empty list must return early, before events[0] is read. With two events the test
  // fails but the first is still returned.
  std::pair<std::string, nlohmann::ordered_json> only() {
    auto events = shell.Events();
    EXPECT_EQ(events.size(), 1u);
    if (events.empty()) return {};
    return {events[0].name, events[0].payload};
  }
};

std::string messageText(const std::string& id) {
  models::MessageSummary m;
  m.ID = id;
  m.Subject = "Lunch?";
  m.Mailbox = "INBOX";
  return models::Encode(m);
}

TEST_F(ClickFixture, AOneMessageClickOfTheCurrentAccountOpensIt) {
  notificationClicked(Data{{"account", "acc-1"}, {"message", messageText("m-7")}}, hooks());
  EXPECT_THAT(switches, IsEmpty());
  EXPECT_EQ(shell.ShowCount(), 1);
  EXPECT_EQ(shell.FocusCount(), 1);
  auto [name, payload] = only();
  EXPECT_EQ(name, "notification:open");
  EXPECT_EQ(payload["id"], "m-7");
  EXPECT_EQ(payload["mailbox"], "INBOX");
  EXPECT_EQ(payload["subject"], "Lunch?");
}

TEST_F(ClickFixture, AnotherAccountIsSwitchedToBeforeTheEvent) {
  notificationClicked(Data{{"account", "acc-2"}, {"message", messageText("m-1")}}, hooks());
  EXPECT_THAT(switches, ElementsAre("acc-2"));
  EXPECT_THAT(order, ElementsAre("switch", "window", "emit"));
  EXPECT_EQ(only().first, "notification:open");
}

TEST_F(ClickFixture, WithNoSessionTheAccountIsOpened) {
  // With no current account, "acc-1" no longer matches anything, so the same ID that needs no
  // switch in the first test is switched to here.
  current.reset();
  notificationClicked(Data{{"account", "acc-1"}}, hooks());
  EXPECT_THAT(switches, ElementsAre("acc-1"));
}

TEST_F(ClickFixture, AFailedSwitchStillBringsTheWindowAndTheEvent) {
  switchResult = Error::Failed("That account isn\u2019t signed in on this computer.");
  notificationClicked(Data{{"account", "gone"}, {"discussion", "d-1"}}, hooks());
  EXPECT_THAT(switches, ElementsAre("gone"));
  EXPECT_EQ(shell.ShowCount(), 1);
  EXPECT_EQ(only().first, "notification:discussion");
}

TEST_F(ClickFixture, WhatTheDataAsksForDecidesTheEvent) {
  struct Case {
    const char* what;
    Data data;
    const char* event;
    nlohmann::ordered_json payload;
  };
  const Case cases[] = {
      {"a discussion wins over a message",
       {{"account", "acc-1"}, {"discussion", "d/1"}, {"message", messageText("m")}},
       "notification:discussion",
       "d/1"},
      {"several messages", {{"account", "acc-1"}}, "menu", "mail"},
      {"a message that is not JSON", {{"account", "acc-1"}, {"message", "{not json"}}, "menu", "mail"},
      {"a message of the wrong shape", {{"account", "acc-1"}, {"message", R"({"id": 5})"}}, "menu", "mail"},
      {"no account at all", {}, "menu", "mail"},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, nlohmann::ordered_json>> got;
    // The shell keeps its events from one row to the next, so each row swaps in an emit that
    // writes to its own fresh list. The other hooks stay those of the fixture.
    ClickHooks h = hooks();
    h.emit = [&](std::string_view name, const nlohmann::ordered_json& p) { got.emplace_back(name, p); };
    notificationClicked(c.data, h);
    ASSERT_EQ(got.size(), 1u) << c.what;
    EXPECT_EQ(got[0].first, c.event) << c.what;
    EXPECT_EQ(got[0].second, c.payload) << c.what;
  }
  // Covers all five rows together: four name the current account and the last names none, and
  // neither case may cause a switch.
  EXPECT_THAT(switches, IsEmpty());
}

TEST_F(ClickFixture, AClickWithAnErrorIsIgnored) {
  notificationClicked(Error::Failed("dismissed"), hooks());
  // The switch, window and emit hooks all append to order, so this one check shows that none of
  // them ran.
  EXPECT_THAT(order, IsEmpty());
  EXPECT_EQ(shell.ShowCount(), 0);
}

TEST_F(ClickFixture, WithoutAWindowTheEventIsStillRaised) {
  ClickHooks h = hooks();
  // Assigning nullptr empties the std::function. Calling an empty one throws
  // std::bad_function_call, so this passes only if the handler tests the hook first.
  h.showWindow = nullptr;
  notificationClicked(Data{{"account", "acc-1"}, {"discussion", "d-2"}}, h);
  EXPECT_EQ(only().second, "d-2");
}

TEST_F(ClickFixture, ReachesTheHandlerThroughTheNotifier) {
  platform::FakeNotifier notifier;
  notifier.SetClickHandler([h = hooks()](Result<Data> r) { notificationClicked(r, h); });
  ASSERT_TRUE(notifier.Click(Data{{"account", "acc-1"}, {"discussion", "d-3"}}));
  EXPECT_EQ(only().first, "notification:discussion");
}

}  // namespace
}  // namespace zem::notify
