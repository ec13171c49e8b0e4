/*
 * Drives WindowBridge with the JSON messages a page would send and checks the answers. The
 * fixture's operation table holds a call that succeeds, one that fails and one that ends only on
 * cancel; answer() sends a message and blocks until its reply. Tests that need a call left in
 * flight pass their own promise to Handle instead, so that they can cancel it, close the bridge or
 * fill the pool meanwhile.
 */
#include "main/window_bridge.h"

#include <gmock/gmock.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "bridge/limits.h"

namespace zem::app {
namespace {

using ::testing::HasSubstr;

class WindowBridgeTest : public ::testing::Test {
 protected:
  WindowBridgeTest() {
    ops_.Add("Twice", [](int64_t n) { return 2 * n; }, {"n"});
    ops_.Add("Fail", []() -> Status { return Error::Failed("the server said no"); });
    // Ends only when its call is cancelled.
    ops_.Add("Wait", [](const Context& ctx) -> Status {
      // SleepFor's false ends the loop, so the hour is no limit on the test; the context's error
      // then becomes the operation's answer.
      while (ctx.SleepFor(absl::Hours(1))) {
      }
      return *ctx.Err();
    });
  }

  // The answer to one message; waits for it.
  std::string answer(WindowBridge& bridge, std::string_view message) {
    // A reply may come from a pool thread, so the promise carries it back here; a message never
    // answered would block get() for good.
    std::promise<std::string> answered;
    auto got = answered.get_future();
    bridge.Handle(message, [&answered](std::string a) { answered.set_value(std::move(a)); });
    return got.get();
  }

  bridge::OperationTable ops_;
};

TEST_F(WindowBridgeTest, AnswersEachMessageAsServeModeWould) {
  struct Case {
    const char* name;
    const char* message;
    std::optional<bridge::JSON> result;  // none: an error is expected
    const char* error = "";
  };
  // args is a string that holds JSON of its own, so there are two readings to fail: a broken
  // message "could not be read", while broken args inside a sound message get a text about the
  // body. An empty error text asks only for some error, since every string contains the empty one.
  const Case cases[] = {
      {"a result", R"({"type":"call","id":"1","name":"Twice","args":"[21]"})", bridge::JSON(42)},
      {"no result", R"({"type":"call","id":"2","name":"Twice","args":"[0]"})", bridge::JSON(0)},
      {"the operation's error", R"({"type":"call","id":"3","name":"Fail","args":"[]"})", std::nullopt,
       "the server said no"},
      {"unknown operation", R"({"type":"call","id":"4","name":"Nope","args":"[]"})", std::nullopt, "Nope"},
      {"arguments not an array", R"({"type":"call","id":"5","name":"Twice","args":"{}"})", std::nullopt, ""},
      {"wrong argument count", R"({"type":"call","id":"6","name":"Twice","args":"[1,2]"})", std::nullopt, ""},
      {"argument of the wrong type", R"({"type":"call","id":"7","name":"Twice","args":"[\"x\"]"})",
       std::nullopt, ""},
      {"no name", R"({"type":"call","id":"8","args":"[]"})", std::nullopt, "names no operation"},
      {"not an object", R"("call")", std::nullopt, "could not be read"},
      {"not JSON", "{call", std::nullopt, "could not be read"},
      {"arguments not JSON", R"({"type":"call","id":"9","name":"Twice","args":"[1"})", std::nullopt,
       "the body is not valid JSON"},
      {"arguments nested too deep",
       R"({"type":"call","id":"10","name":"Twice","args":"[[[[[[[[[[[[[[[[[[[[)"
       R"([[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})",
       std::nullopt, "nested more than 64 levels deep"},
      {"a message nested too deep",
       R"({"type":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[)"
       R"([[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[)",
       std::nullopt, "could not be read"},
      {"unknown type", R"({"type":"shout"})", std::nullopt, "shout"},
  };
  WindowBridge bridge(ops_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bridge::JSON got = bridge::JSON::parse(answer(bridge, c.message), nullptr, false);
    ASSERT_TRUE(got.is_object()) << got;
    // Asks whether a result is expected, not whether it is truthy: JSON(0) is present, so Twice of
    // 0 must answer {"result":0}.
    if (c.result) {
      ASSERT_TRUE(got.contains("result")) << got;
      EXPECT_EQ(got["result"], *c.result);
      EXPECT_FALSE(got.contains("error"));
    } else {
      ASSERT_TRUE(got.contains("error")) << got;
      ASSERT_TRUE(got["error"].is_string());
      EXPECT_THAT(got["error"].get<std::string>(), HasSubstr(c.error));
      EXPECT_FALSE(got.contains("result"));
    }
  }
}

TEST_F(WindowBridgeTest, ACancelEndsTheCallWithThatId) {
  WindowBridge bridge(ops_);
  std::promise<std::string> answered;
  auto got = answered.get_future();
  bridge.Handle(R"({"type":"call","id":"w1","name":"Wait","args":"[]"})",
                [&answered](std::string a) { answered.set_value(std::move(a)); });
  EXPECT_EQ(answer(bridge, R"({"type":"cancel","id":"other"})"), "");
  EXPECT_EQ(answer(bridge, R"({"type":"cancel","id":"w1"})"), "");
  bridge::JSON result = bridge::JSON::parse(got.get());
  EXPECT_EQ(result.value("error", ""), kContextCanceled);
}

TEST_F(WindowBridgeTest, ClosingCancelsCallsInFlight) {
  std::promise<std::string> answered;
  auto got = answered.get_future();
  {
    // The inner block ends the bridge's life while the call is in flight; promise and future stand
    // outside it, so the reply has somewhere to go during the destructor.
    WindowBridge bridge(ops_);
    bridge.Handle(R"({"type":"call","id":"w2","name":"Wait","args":"[]"})",
                  [&answered](std::string a) { answered.set_value(std::move(a)); });
  }
  // The bridge waited for the call, so its answer is already there.
  ASSERT_EQ(got.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_THAT(got.get(), HasSubstr(kContextCanceled));
}

TEST_F(WindowBridgeTest, AMessageOverTheBodyLimitIsRefusedUnread) {
  WindowBridge bridge(ops_);
  std::string message = R"({"type":"call","id":"big","name":"Twice","args":"[\")";
  // The filler alone has kMaxBody characters, and the JSON around it takes the message over the
  // limit. The text is well formed, so its size is all that keeps it from being read.
  message.append(bridge::kMaxBody, 'a');
  message += R"(\"]"})";
  bridge::JSON got = bridge::JSON::parse(answer(bridge, message));
  EXPECT_EQ(got.value("error", ""), "the body is larger than 35 MiB");
}

// Operations that hold their calls until released, counting how many are inside at once.
class Held {
 public:
  // Counts the call in, wakes WaitInside, then sleeps until Release or the end of its own context.
  // A call both released and cancelled answers with the cancel, as the context is looked at last.
  Status Hold(const Context& ctx) {
    std::unique_lock lock(mu_);
    ++inside_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_ || ctx.Done(); });
    --inside_;
    if (ctx.Done()) return *ctx.Err();
    return OkStatus();
  }
  // Wakes the waits above when a call's context ends.
  void Poke() {
    // Taking mu_ keeps this wake from falling between a waiter's check of its context and its
    // going to sleep.
    std::lock_guard lock(mu_);
    changed_.notify_all();
  }
  // False after 30 seconds, so a pool that starts too few calls fails the test instead of hanging
  // it.
  bool WaitInside(int n) {
    std::unique_lock lock(mu_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return inside_ >= n; });
  }
  void Release() {
    std::lock_guard lock(mu_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  int inside_ = 0;
  bool released_ = false;
};

// Every thread of the pool held by a slow call: the next call waits for a thread, yet its cancel answers
// it at once, and short calls behind fewer held ones never wait for them.
TEST_F(WindowBridgeTest, CallsBeyondThePoolWaitForAThreadAndCancelAtOnce) {
  Held held;
  ops_.Add("Hold", [&held](const Context& ctx) {
    // The wait in Hold looks at the context only when woken, so the cancel has to poke it.
    auto poke = ctx.OnCancel([&held] { held.Poke(); });
    return held.Hold(ctx);
  });
  WindowBridge bridge(ops_);
  const int cap = static_cast<int>(bridge::kCallThreads);
  std::vector<std::promise<std::string>> held_answers(cap);
  for (int i = 0; i < cap / 2; ++i) {
    bridge.Handle(R"({"type":"call","id":"h)" + std::to_string(i) + R"(","name":"Hold","args":"[]"})",
                  [&held_answers, i](std::string a) { held_answers[i].set_value(std::move(a)); });
  }
  ASSERT_TRUE(held.WaitInside(cap / 2));
  // Half the threads held: short calls still answer.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(
        answer(bridge, R"({"type":"call","id":"s","name":"Twice","args":"[)" + std::to_string(i) + R"(]"})"),
        R"({"result":)" + std::to_string(2 * i) + "}");
  }
  for (int i = cap / 2; i < cap; ++i) {
    bridge.Handle(R"({"type":"call","id":"h)" + std::to_string(i) + R"(","name":"Hold","args":"[]"})",
                  [&held_answers, i](std::string a) { held_answers[i].set_value(std::move(a)); });
  }
  ASSERT_TRUE(held.WaitInside(cap));

  std::promise<std::string> queued;
  auto queued_answer = queued.get_future();
  bridge.Handle(R"({"type":"call","id":"q","name":"Twice","args":"[5]"})",
                [&queued](std::string a) { queued.set_value(std::move(a)); });
  // Exact because all cap threads are inside Hold, so no short call from above is still being
  // counted out: cap held and one queued.
  EXPECT_EQ(bridge.Running(), cap + 1);
  EXPECT_EQ(answer(bridge, R"({"type":"cancel","id":"q"})"), "");
  // Answered by the cancel itself, while every thread is still held.
  ASSERT_EQ(queued_answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(bridge::JSON::parse(queued_answer.get()).value("error", ""), kContextCanceled);

  // One more waits for a thread and gets the first one a held call gives back.
  std::promise<std::string> next;
  auto next_answer = next.get_future();
  bridge.Handle(R"({"type":"call","id":"n","name":"Twice","args":"[6]"})",
                [&next](std::string a) { next.set_value(std::move(a)); });
  // Ending h0 frees the thread that "n" needs: the cancel pokes Hold, h0 answers, and its thread
  // is then free to double 6.
  EXPECT_EQ(answer(bridge, R"({"type":"cancel","id":"h0"})"), "");
  EXPECT_EQ(next_answer.get(), R"({"result":12})");
  EXPECT_EQ(bridge::JSON::parse(held_answers[0].get_future().get()).value("error", ""), kContextCanceled);

  held.Release();
  // Starts at 1 because h0 was cancelled and its answer is read above. Hold returns a bare OK
  // status, which comes out as a null result.
  for (int i = 1; i < cap; ++i) EXPECT_EQ(held_answers[i].get_future().get(), R"({"result":null})");
  EXPECT_LE(bridge.pool().MostThreads(), bridge::kCallThreads);
}

TEST_F(WindowBridgeTest, ADragMessageMovesTheWindow) {
  int drags = 0;
  // The callback runs on the thread that called Handle, before the reply, so drags needs no lock.
  WindowBridge bridge(ops_, [&drags] { ++drags; });
  EXPECT_EQ(answer(bridge, R"({"type":"drag"})"), "");
  EXPECT_EQ(drags, 1);
}

}  // namespace
}  // namespace zem::app
