#include "main/window_bridge.h"

#include <gmock/gmock.h>

#include <future>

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
      while (ctx.SleepFor(absl::Hours(1))) {
      }
      return *ctx.Err();
    });
  }

  // The answer to one message; waits for it.
  std::string answer(WindowBridge& bridge, std::string_view message) {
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
      {"unknown type", R"({"type":"shout"})", std::nullopt, "shout"},
  };
  WindowBridge bridge(ops_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bridge::JSON got = bridge::JSON::parse(answer(bridge, c.message), nullptr, false);
    ASSERT_TRUE(got.is_object()) << got;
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
    WindowBridge bridge(ops_);
    bridge.Handle(R"({"type":"call","id":"w2","name":"Wait","args":"[]"})",
                  [&answered](std::string a) { answered.set_value(std::move(a)); });
  }
  // The bridge waited for the call, so its answer is already there.
  ASSERT_EQ(got.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_THAT(got.get(), HasSubstr(kContextCanceled));
}

TEST_F(WindowBridgeTest, ADragMessageMovesTheWindow) {
  int drags = 0;
  WindowBridge bridge(ops_, [&drags] { ++drags; });
  EXPECT_EQ(answer(bridge, R"({"type":"drag"})"), "");
  EXPECT_EQ(drags, 1);
}

}  // namespace
}  // namespace zem::app
