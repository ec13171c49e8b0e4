/*
 * Checks the event stream parser on raw text pieces, and the client's follower against a scripted
 * loopback server. The parser tests compare the events handed to the callback with an expected
 * list. Most follower tests swap the waiting function for one that records each delay and cancels
 * the context after a set number of waits; that ends the reconnect loop and lets its backoff be
 * compared as a list of seconds. The cancellation test keeps the real waiting and uses threads,
 * because there the cancel itself is what is checked.
 */
#include "core/client/event_stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/client/client_test_support.h"

namespace zem::client {
namespace {

using accounts::Credentials;
using zem::testing::ClientFixture;
using zem::testing::RecordedRequest;
using zem::testing::Reply;

// A single parser takes all the pieces, so a line or event split between two Feed calls has to
// survive in its state. Every piece must be accepted; input that should fail is fed directly by
// the cap test instead.
std::vector<StreamEvent> parseAll(const std::vector<std::string>& pieces) {
  StreamParser parser;
  std::vector<StreamEvent> out;
  for (const auto& p : pieces) {
    Status s = parser.Feed(p, [&](const StreamEvent& ev) { out.push_back(ev); });
    EXPECT_TRUE(s.ok());
  }
  return out;
}

TEST(StreamParser, LineRules) {
  struct Case {
    std::string name;
    std::vector<std::string> pieces;
    std::vector<StreamEvent> want;
  };
  // The cut pieces join to "event: discussion_update", CRLF, CRLF, "event: connected" and two line
  // feeds: a CR ending one piece and the LF opening the next must count as one line end. Under
  // "other fields ignored", "Event" and "event " with a space are different names from "event",
  // and the tab and trailing spaces around the value are trimmed.
  const Case cases[] = {
      {"mailbox update",
       {"event: mailbox_update\ndata: {\"mailbox_id\":\"INBOX\"}\n\n"},
       {{"mailbox_update", "INBOX"}}},
      {"name without data", {"event: connected\n\n"}, {{"connected", ""}}},
      {"keep-alive", {"\n", ": ping\n\n"}, {}},
      {"data without name", {"data: hello\n\n"}, {{"message", ""}}},
      {"second data replaces the first",
       {"event: mailbox_update\ndata: {\"mailbox_id\":\"A\"}\ndata: {\"mailbox_id\":\"B\"}\n\n"},
       {{"mailbox_update", "B"}}},
      {"CRLF",
       {"event: mailbox_update\r\ndata: {\"mailbox_id\":\"INBOX\"}\r\n\r\n"},
       {{"mailbox_update", "INBOX"}}},
      {"pieces cut anywhere",
       {"ev", "ent: discussion_up", "date\r", "\n", "\r", "\nevent: connected\n", "\n"},
       {{"discussion_update", ""}, {"connected", ""}}},
      {"unfinished event at the end", {"event: connected\n"}, {}},
      {"bad mailbox data still delivered",
       {"event: mailbox_update\ndata: {oops\n\n"},
       {{"mailbox_update", ""}}},
      {"mailbox id only for mailbox_update",
       {"event: other\ndata: {\"mailbox_id\":\"X\"}\n\n"},
       {{"other", ""}}},
      {"other fields ignored",
       {"id: 7\nretry: 10\nEvent: shout\nevent : spaced\nevent:\tdiscussion_update  \n\n"},
       {{"discussion_update", ""}}},
      {"state resets after each event", {"event: a\n\ndata: x\n\n"}, {{"a", ""}, {"message", ""}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseAll(c.pieces), c.want) << c.name;
  }
}

TEST(StreamParser, LinesAreCappedAtOneMebibyte) {
  const std::string longest(kMaxStreamLine - 1, 'x');  // with its line feed exactly 1 MiB
  StreamParser ok;
  int delivered = 0;
  auto count = [&](const StreamEvent&) { ++delivered; };
  // "data: " is 6 characters, so dropping 6 from `longest` keeps the line at the limit, line feed
  // included.
  EXPECT_TRUE(ok.Feed("data: " + longest.substr(6) + "\n\n", count).ok());
  EXPECT_EQ(delivered, 1);

  StreamParser too_long;
  // One more character puts the line a single byte over the limit.
  EXPECT_FALSE(too_long.Feed(longest + "x\n", count).ok());
  StreamParser unterminated;
  Status s = OkStatus();
  // Seventeen pieces of 64 KiB at most, 1 MiB plus 64 KiB in all, and no line feed: the parser has
  // to refuse while the line is still growing, not when it ends.
  for (size_t sent = 0; sent <= kMaxStreamLine && s.ok(); sent += 64 * 1024)
    s = unterminated.Feed(std::string(64 * 1024, 'y'), count);
  EXPECT_FALSE(s.ok());
}

// Records every wait of the follower instead of sleeping; ends the follower after `limit` waits.
struct FakeSleeper {
  std::vector<int64_t> waits;  // seconds
  // Also a backstop for tests that expect no waits: a follower that kept retrying would stop after
  // 100 and fail the check, not hang.
  size_t limit = 100;
  Context ctx;
  // The returned function points back at this object, which must therefore outlive the Follow
  // call. Follow has to be given this object's `ctx`, or reaching the limit would not end it.
  Client::Sleeper fn() {
    return [this](const Context& c, absl::Duration d) {
      waits.push_back(absl::ToInt64Seconds(d));
      // The wait is recorded before the check, so a limit of 2 leaves exactly two entries.
      if (waits.size() >= limit) ctx.Cancel();
      return !c.Done();
    };
  }
};

TEST(Follow, BacksOffOnFailuresAndStartsOverAfterAnAcceptedStream) {
  ClientFixture f;
  // Atomic because the handler runs on the server's threads.
  std::atomic<int> attempt{0};
  // Attempts 3 and 11 are accepted (and end at once); all others fail.
  f.server.on("GET", "/api/events", [&](const RecordedRequest&) {
    int n = ++attempt;
    if (n == 3 || n == 11) return Reply::Events({"event: connected\n\n"});
    return Reply::Json(503, "");
  });
  FakeSleeper sleeper;
  sleeper.limit = 13;
  f.client->SetFollowSleeper(sleeper.fn());
  int connected = 0;
  f.client->Follow(sleeper.ctx, [&](const StreamEvent& ev) { connected += ev.Name == "connected"; });
  EXPECT_EQ(connected, 2);
  // Attempts 1 and 2 fail and wait 1 and 2 s. Attempt 3 is accepted, so its wait is 1 s again, and
  // the failures 4 to 10 go on from there: 2, 4, 8, 16, 32, then 60 twice, as 64 is over the cap.
  // Attempt 11 resets once more, giving 1, 2, 4.
  EXPECT_EQ(sleeper.waits, (std::vector<int64_t>{1, 2, 1, 2, 4, 8, 16, 32, 60, 60, 1, 2, 4}));
  const auto sent = f.server.requestsTo("/api/events");
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0].header("accept"), "text/event-stream");
  EXPECT_EQ(sent[0].header("authorization"), "Bearer token-1");
}

TEST(Follow, DeliversEventsInOrderAndReconnectsAfterOneSecond) {
  ClientFixture f;
  f.server.on(
      "GET", "/api/events",
      Reply::Events({"event: connected\n\n", "event: mailbox_update\ndata: {\"mailbox_id\":\"INBOX\"}\n\n",
                     ": ping\n\nevent: discussion_update\n\nevent: mailbox_update\n"}));
  FakeSleeper sleeper;
  sleeper.limit = 2;
  f.client->SetFollowSleeper(sleeper.fn());
  std::vector<StreamEvent> got;
  f.client->Follow(sleeper.ctx, [&](const StreamEvent& ev) { got.push_back(ev); });
  // The last mailbox_update of the stream lacks its blank line, so it is not delivered when the
  // connection ends.
  const std::vector<StreamEvent> once = {
      {"connected", ""}, {"mailbox_update", "INBOX"}, {"discussion_update", ""}};
  std::vector<StreamEvent> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(got, twice);
  EXPECT_EQ(sleeper.waits, (std::vector<int64_t>{1, 1}));
}

TEST(Follow, RenewsARefusedTokenAndStopsWhenTheSessionHasEnded) {
  ClientFixture f(Credentials{"old", "refresh-1"});
  f.server.on("GET", "/api/events", [](const RecordedRequest& r) {
    if (r.header("authorization") == "Bearer new") return Reply::Events({"event: connected\n\n"});
    return Reply::Json(401, "");
  });
  f.server.on("POST", "/api/auth/session/refresh", Reply::Json(200, R"({"token":"new"})"));
  FakeSleeper sleeper;
  sleeper.limit = 2;
  f.client->SetFollowSleeper(sleeper.fn());
  int connected = 0;
  f.client->Follow(sleeper.ctx, [&](const StreamEvent&) { ++connected; });
  auto sent = f.server.requestsTo("/api/events");
  // The sleeper cancels at its second wait, so exactly two requests means that the refused one is
  // followed by a wait as well.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].header("authorization"), "Bearer old");
  EXPECT_EQ(sent[1].header("authorization"), "Bearer new");
  EXPECT_EQ(connected, 1);

  // A refused renewal ends the follower without further waits.
  ClientFixture ended(Credentials{"old", "refresh-1"});
  ended.server.on("GET", "/api/events", Reply::Json(401, ""));
  ended.server.on("POST", "/api/auth/session/refresh", Reply::Json(403, ""));
  FakeSleeper unused;
  ended.client->SetFollowSleeper(unused.fn());
  ended.client->Follow(unused.ctx, [](const StreamEvent&) {});
  EXPECT_TRUE(unused.waits.empty());
  EXPECT_EQ(ended.server.count("/api/events"), 1u);

  // So does having no tokens at all.
  ClientFixture signed_out;
  signed_out.client->SetCredentials(std::nullopt);
  FakeSleeper none;
  signed_out.client->SetFollowSleeper(none.fn());
  signed_out.client->Follow(none.ctx, [](const StreamEvent&) {});
  EXPECT_TRUE(none.waits.empty());
  // Checks all paths: without tokens not even a renewal is tried.
  EXPECT_TRUE(signed_out.server.requests().empty());
}

TEST(Follow, OtherStatusesAreNetworkErrorsWithTheStatusLine) {
  ClientFixture f;
  f.server.on("GET", "/api/events", Reply::Json(503, R"({"error":"busy"})"));
  bool accepted = false;
  // A single connection attempt without the retry loop, so the error comes back to the caller. The
  // detail holds the status line and not the "busy" from the body.
  Status s = f.client->followEvents(
      Context(), [](const StreamEvent&) {}, [&] { accepted = true; });
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().kind, ErrorKind::Network);
  EXPECT_EQ(s.error().detail, "events: 503 Service Unavailable");
  EXPECT_FALSE(accepted);
}

TEST(Follow, CancellingEndsAnOpenStreamAndAWait) {
  ClientFixture f;
  // Held open, the stream has no end of its own, so only the cancel can make Follow return.
  f.server.on("GET", "/api/events", Reply::Events({"event: connected\n\n"}, /*hold_open=*/true));
  Context ctx;
  Notification connected;
  std::thread canceller([&] {
    // The time limit lets the cancel go ahead even if no event arrives; the test then fails below
    // instead of hanging.
    connected.WaitForNotification(Context().WithTimeout(absl::Seconds(5)));
    ctx.Cancel();
  });
  // The real sleeper: a cancel must not leave the follower waiting out its delay.
  f.client->Follow(ctx, [&](const StreamEvent&) { connected.Notify(); });
  canceller.join();
  EXPECT_TRUE(connected.HasBeenNotified());
  EXPECT_EQ(f.server.count("/api/events"), 1u);

  Context waiting;
  f.server.on("GET", "/api/events", Reply::Json(503, ""));
  // The context is captured by copy, and cancelling the copy also ends the original, as the last
  // check shows.
  std::thread later([waiting] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    waiting.Cancel();
  });
  f.client->Follow(waiting, [](const StreamEvent&) {});  // would wait 1 s, 2 s, … without the cancel
  later.join();
  EXPECT_TRUE(waiting.Done());
}

}  // namespace
}  // namespace zem::client
