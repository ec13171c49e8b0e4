/*
 * Checks which notices arrive on the /api/events stream. StreamReader keeps a connection open on
 * its own thread and gathers the raw text under a mutex, while the test thread makes changes
 * through the ordinary client and polls the parsed events. Tests that use a reader wait for the
 * opening connected event before the change they watch, so that its notice cannot come too early
 * to be seen.
 */
#include <atomic>
#include <thread>

#include "devserver/test_fixture.h"

namespace zem::devserver::testing {
namespace {

// Reads an event stream on its own connection until `want` events have arrived.
class StreamReader {
 public:
  StreamReader(int port, const std::string& token, size_t want) {
    // The thread starts in the body, not in the initialiser list: status_ and done_ are declared
    // after thread_, and the lambda writes to them.
    thread_ = std::thread([this, port, token, want] {
      httplib::Client c("127.0.0.1", port);
      // A stream that stays silent for ten seconds fails the read, which keeps the join in the
      // destructor from waiting for ever on events that do not come.
      c.set_read_timeout(10, 0);
      auto r = c.Get("/api/events", {{"Authorization", "Bearer " + token}, {"Accept", "text/event-stream"}},
                     [&](const char* data, size_t n) {
                       std::lock_guard lk(mu_);
                       text_.append(data, n);
                       // Returning false makes httplib cancel the request. A reader that got all
                       // it wanted therefore ends without a response and stores -1 as its status.
                       return count() < want;
                     });
      status_ = r ? r->status : -1;
      done_ = true;
    });
  }
  ~StreamReader() { thread_.join(); }

  // The events so far as "name data" texts.
  std::vector<std::string> events() {
    // Parses everything from the start on each call and stops at the last newline, leaving a
    // half-received line for later. A data line takes the latest event name, so "event: connected"
    // followed by "data: {}" gives "connected {}".
    std::lock_guard lk(mu_);
    std::vector<std::string> out;
    std::string name;
    size_t pos = 0;
    while (true) {
      size_t end = text_.find('\n', pos);
      if (end == std::string::npos) break;
      std::string line = text_.substr(pos, end - pos);
      pos = end + 1;
      if (line.rfind("event: ", 0) == 0) name = line.substr(7);
      if (line.rfind("data: ", 0) == 0) out.push_back(name + " " + line.substr(6));
    }
    return out;
  }

  bool waitFor(size_t n) {
    // Polls for up to about five seconds, 200 rounds of 25 ms, and returns early once enough
    // events are in.
    for (int i = 0; i < 200 && events().size() < n; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return events().size() >= n;
  }

  void join() { thread_.join(); }
  int status() const { return status_; }
  bool done() const { return done_; }

 private:
  // The caller must hold mu_; locking it here would deadlock, as the read callback already has it.
  // A blank line ends an event, so each "\n\n" counts as one.
  size_t count() {
    size_t n = 0, pos = 0;
    while ((pos = text_.find("\n\n", pos)) != std::string::npos) {
      ++n;
      pos += 2;
    }
    return n;
  }
  std::mutex mu_;
  std::string text_;
  std::thread thread_;
  std::atomic<int> status_{0};
  std::atomic<bool> done_{false};
};

class EventsTest : public DevServerTest {
 protected:
  // The constructor runs before SetUp, so the lifetime is set before the fixture's own set-up
  // starts.
  EventsTest() { token_ttl_ = absl::Hours(24); }
};

TEST_F(EventsTest, ConnectedThenMailboxUpdatesForTheUsersOwnChanges) {
  Session me = signUp("mara");
  Session bob = signUp("bob");
  StreamReader stream(port_, me.token, 4);
  ASSERT_TRUE(stream.waitFor(1));
  EXPECT_EQ(stream.events()[0], "connected {}");

  deliver(bob.email, "Not for mara");
  std::string id = deliver(me.email, "Hello");
  ASSERT_TRUE(stream.waitFor(2));
  EXPECT_EQ(stream.events()[1], R"(mailbox_update {"mailbox_id":"INBOX"})");

  post("/api/messages/move", Json{{"message_ids", {id}}, {"destination", "Archive"}}, me.token);
  ASSERT_TRUE(stream.waitFor(4));
  auto ev = stream.events();
  std::vector<std::string> moves(ev.begin() + 2, ev.end());
  // A move raises one notice for each of the two mailboxes. Sorting them keeps the test
  // independent of which comes first.
  std::sort(moves.begin(), moves.end());
  EXPECT_EQ(moves, (std::vector<std::string>{R"(mailbox_update {"mailbox_id":"Archive"})",
                                             R"(mailbox_update {"mailbox_id":"INBOX"})"}));
}

TEST_F(EventsTest, DueReminderAndScheduledSendRaiseMailboxUpdates) {
  Session me = signUp("mara");
  std::string id = deliver(me.email, "Later");
  post("/api/messages/remind", Json{{"message_ids", {id}}, {"remind_at", "2026-03-02T10:00:00Z"}}, me.token);
  post("/api/compose",
       Json{{"to", "mara@zem.example"}, {"subject", "Note"}, {"send_at", "2026-03-02T10:00:00Z"}}, me.token);
  // The stream opens after the reminder and the delayed message were requested, so notices for
  // those requests are not mixed with the ones Tick raises.
  StreamReader stream(port_, me.token, 3);
  ASSERT_TRUE(stream.waitFor(1));
  clock_.advance(absl::Hours(1));
  // Moving the clock to 10:00 only makes both items due; Tick is what carries them out.
  server_->Tick();
  ASSERT_TRUE(stream.waitFor(3));
  auto ev = stream.events();
  std::vector<std::string> updates(ev.begin() + 1, ev.end());
  std::sort(updates.begin(), updates.end());
  EXPECT_EQ(updates, (std::vector<std::string>{R"(mailbox_update {"mailbox_id":"INBOX"})",
                                               R"(mailbox_update {"mailbox_id":"Sent"})"}));
}

TEST_F(EventsTest, FailedRequestsRaiseNothing) {
  Session me = signUp("mara");
  std::string id = deliver(me.email, "Hello");
  StreamReader stream(port_, me.token, 2);
  ASSERT_TRUE(stream.waitFor(1));
  // The list includes the unknown id 999. The flag change that follows gives the test a notice to
  // wait for, instead of having to wait for silence, and no Archive notice may come before it.
  post("/api/messages/move", Json{{"message_ids", {id, "999"}}, {"destination", "Archive"}}, me.token);
  post("/api/messages/flags", Json{{"message_ids", {id}}, {"add", {"\\Seen"}}}, me.token);
  ASSERT_TRUE(stream.waitFor(2));
  EXPECT_EQ(stream.events()[1], R"(mailbox_update {"mailbox_id":"INBOX"})");
}

TEST_F(EventsTest, DiscussionChangesReachEveryMember) {
  Session mara = signUp("mara");
  Session theo = signUp("theo");
  Session ines = signUp("ines");
  std::string id = deliver(mara.email, "Budget");
  StreamReader theos(port_, theo.token, 2);
  StreamReader ines_stream(port_, ines.token, 1);
  ASSERT_TRUE(theos.waitFor(1));
  ASSERT_TRUE(ines_stream.waitFor(1));
  auto r = post("/api/discussions", Json{{"message_id", id}, {"body", "Look"}, {"mentions", {theo.id}}},
                mara.token);
  ASSERT_EQ(r->status, 200) << r->body;
  ASSERT_TRUE(theos.waitFor(2));
  // The notice has an empty payload: it says that something changed, but not in which discussion.
  EXPECT_EQ(theos.events()[1], "discussion_update {}");
  EXPECT_EQ(ines_stream.events().size(), 1u) << "not a member";
}

TEST_F(EventsTest, ExpiredOrMissingTokenIs401) {
  Session me = signUp("mara");
  // 25 hours is past the 24-hour lifetime set for these tests.
  clock_.advance(absl::Hours(25));
  httplib::Client c("127.0.0.1", port_);
  auto r = c.Get("/api/events", {{"Authorization", "Bearer " + me.token}});
  EXPECT_EQ(refusal(r, 401), "invalid or expired token");
  EXPECT_EQ(c.Get("/api/events")->status, 401);
}

}  // namespace
}  // namespace zem::devserver::testing
