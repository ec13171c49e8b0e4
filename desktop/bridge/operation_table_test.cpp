/*
 * Drives an OperationTable mostly through JSON request bodies and checks the status, the encoded
 * result and the error text. The fixture registers member functions of Notes and two lambdas,
 * which between them return a Result, a plain value, a Status and nothing. Each test gets a fresh
 * table and a fresh Notes, whose runs counter shows whether an operation was entered. The context
 * test builds its own table, so that it can pass live and cancelled contexts.
 */
#include "bridge/operation_table.h"

#include <atomic>
#include <tuple>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zem::bridge {
namespace {

using models::Key;
using models::kOpt;

struct Note {
  std::string ID;
  std::string Text;
  std::optional<absl::Time> Due;
  std::vector<std::string> Tags;
  // The expected results below show the effect of kOpt: an empty text or due is left out of the
  // output, while tags, which lacks the flag, is written as [].
  static constexpr auto fields() {
    return std::tuple{Key("id", &Note::ID), Key("text", &Note::Text, kOpt), Key("due", &Note::Due, kOpt),
                      Key("tags", &Note::Tags)};
  }
};

// A stand-in for the service: member operations of every result shape.
class Notes {
 public:
  // Counts the run before it can fail, so a failure inside the operation differs from arguments
  // refused earlier, which leave runs unchanged.
  Result<Note> Get(const Context&, const std::string& id) {
    ++runs;
    if (id.empty()) return Error::Failed("That note doesn’t exist.");
    return Note{id, "hello", std::nullopt, {}};
  }
  // A const member, so registering it goes through the const specialization of Signature.
  std::vector<Note> Sorted(std::vector<Note> notes) const {
    std::sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.ID < b.ID; });
    return notes;
  }
  Status Delete(const std::string& id) {
    ++runs;
    if (id == "locked") return Error::Failed("locked");
    return OkStatus();
  }
  void Touch() { ++runs; }
  std::atomic<int> runs{0};
};

class OperationTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table.Add("Get", &notes, &Notes::Get);
    table.Add("Sorted", &notes, &Notes::Sorted);
    table.Add("Delete", &notes, &Notes::Delete);
    table.Add("Touch", &notes, &Notes::Touch);
    // The label is optional in value but not in position: the caller sends null, which arrives as
    // an empty optional and prints as "-".
    table.Add("Shift", [this](absl::Time t, int64_t minutes, std::optional<std::string> label) {
      ++notes.runs;
      return Result<std::string>(models::ApiTime(t + absl::Minutes(minutes)) + "|" + label.value_or("-"));
    });
    table.Add("Flag", [](bool on) { return on ? 1 : 0; });
  }

  CallResult call(std::string_view name, std::string_view body) {
    return table.CallWithBody(name, body, Context::Background());
  }

  // Declared before table, so it is destroyed after the handlers that hold its address.
  Notes notes;
  OperationTable table;
};

TEST_F(OperationTableTest, EncodesEachResultShape) {
  // In the first Shift row, 10:30 at +01:00 is 09:30 UTC, and 15 minutes more give 09:45Z. The
  // second shows that the half second is dropped from the output. In the Sorted row, a missing
  // tags and a null one both come back as an empty list.
  struct Case {
    std::string name, body;
    JSON want;
  } cases[] = {
      {"Get", R"(["n1"])", JSON::parse(R"({"id":"n1","text":"hello","tags":[]})")},
      {"Delete", R"(["n1"])", nullptr},
      {"Touch", "[]", nullptr},
      {"Sorted", R"([[{"id":"b"},{"id":"a","tags":null}]])",
       JSON::parse(R"([{"id":"a","tags":[]},{"id":"b","tags":[]}])")},
      {"Sorted", "[[]]", JSON::array()},
      {"Shift", R"(["2025-03-07T10:30:00+01:00", 15, null])", "2025-03-07T09:45:00Z|-"},
      {"Shift", R"(["2025-03-07T09:30:00.5Z", 0, "x"])", "2025-03-07T09:30:00Z|x"},
      {"Flag", "[true]", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + c.body);
    CallResult r = call(c.name, c.body);
    ASSERT_EQ(r.status, CallStatus::Ok) << r.error;
    // Comparing the text is stricter than comparing the values: the JSON library treats 1 and 1.0
    // as equal, but they print differently.
    EXPECT_EQ(r.result.dump(), c.want.dump());
  }
}

TEST_F(OperationTableTest, OperationErrorsCarryTheirTextExactly) {
  // An empty string decodes well, so the error comes from Get itself and carries no "argument 1:"
  // prefix.
  CallResult r = call("Get", R"([""])");
  EXPECT_EQ(r.status, CallStatus::Failed);
  EXPECT_EQ(r.error, "That note doesn’t exist.");
  r = call("Delete", R"(["locked"])");
  EXPECT_EQ(r.status, CallStatus::Failed);
  EXPECT_EQ(r.error, "locked");
}

TEST_F(OperationTableTest, RefusedArgumentsNeverRunTheOperation) {
  // The nested row opens 1 + 64 = 65 brackets, one level past the limit. Positions in the errors
  // count from 1, so a fractional minutes value, second in the array, is reported as argument 2.
  // An object or a bare string is valid JSON but is refused for not being an array.
  struct Case {
    std::string name, body, error_part;
  } cases[] = {
      {"Get", "[]", "expected 1 argument, got 0"},
      {"Get", R"(["a","b"])", "expected 1 argument, got 2"},
      {"Touch", "[1]", "expected 0 arguments, got 1"},
      {"Get", "[5]", "argument 1"},
      {"Get", "{}", "array"},
      {"Get", "\"n1\"", "array"},
      {"Get", "not json", "the body is not valid JSON"},
      {"Get", "", "the body is not valid JSON"},
      {"Get", "[" + std::string(64, '[') + "]" + std::string(64, ']'), "nested more than 64 levels deep"},
      {"Shift", R"(["yesterday", 1, null])", "argument 1"},
      {"Shift", R"(["2025-03-07T09:30:00Z", 1.5, null])", "argument 2"},
      {"Shift", R"(["2025-03-07T09:30:00Z", "1", null])", "argument 2"},
      {"Shift", R"(["2025-03-07T09:30:00Z", 1, 7])", "argument 3"},
      {"Shift", R"(["2025-03-07T09:30:00Z", 1])", "expected 3 arguments"},
      {"Sorted", R"([[{"id":1}]])", "argument 1"},
      {"Flag", "[1]", "argument 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + c.body);
    CallResult r = call(c.name, c.body);
    EXPECT_EQ(r.status, CallStatus::BadArguments);
    EXPECT_THAT(r.error, ::testing::HasSubstr(c.error_part));
  }
  // One check after the loop covers the rows for Get, Touch and Shift, since each of them
  // increments runs as soon as it starts.
  EXPECT_EQ(notes.runs, 0);
}

TEST_F(OperationTableTest, UnknownNamesAreNotFound) {
  // Names are case-sensitive, so "get" does not find "Get".
  EXPECT_EQ(call("get", "[]").status, CallStatus::NotFound);
  EXPECT_EQ(call("Nothing", "not even json").status, CallStatus::NotFound);
  EXPECT_EQ(table.Call("Nothing", JSON::array(), Context::Background()).status, CallStatus::NotFound);
  EXPECT_FALSE(table.Has("Nothing"));
  // The names come out in the map's sorted order, not in the order SetUp added them.
  EXPECT_THAT(table.Names(), ::testing::ElementsAre("Delete", "Flag", "Get", "Shift", "Sorted", "Touch"));
}

TEST_F(OperationTableTest, TheCallersContextReachesTheOperation) {
  OperationTable t;
  // The declared return type gives both returns one type and sends the result through the Status
  // branch of answer.
  t.Add("Wait", [](const Context& ctx) -> Status {
    if (auto err = ctx.Err()) return *err;
    return OkStatus();
  });
  // A context taken by value is recognised like a reference, because kIsContext strips const and
  // references first.
  t.Add("ByValue", [](Context ctx, std::string s) { return ctx.Done() ? "done:" + s : "live:" + s; });
  // Two separate contexts, only one of them cancelled, show that each call sees the context it was
  // given.
  Context live = Context::Background().WithCancel();
  Context ended = Context::Background().WithCancel();
  ended.Cancel();
  EXPECT_EQ(t.Call("Wait", JSON::array(), live).status, CallStatus::Ok);
  CallResult r = t.Call("Wait", JSON::array(), ended);
  EXPECT_EQ(r.status, CallStatus::Failed);
  EXPECT_EQ(r.error, kContextCanceled);
  // The context takes no argument of its own.
  EXPECT_EQ(t.Call("ByValue", JSON::array({"x"}), ended).result, "done:x");
  EXPECT_EQ(t.Call("ByValue", JSON::array({"x"}), live).result, "live:x");
}

TEST(DumpJSONTest, ReplacesInvalidUTF8InsteadOfThrowing) {
  JSON v = {{"text", std::string("ok \xff end")}};
  // The byte FF never occurs in valid UTF-8; EF BF BD is the encoding of the replacement character
  // U+FFFD.
  EXPECT_EQ(DumpJSON(v), "{\"text\":\"ok \xEF\xBF\xBD end\"}");
}

}  // namespace
}  // namespace zem::bridge
