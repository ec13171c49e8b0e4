/*
 * Pins down the JSON behaviour of records: the exact text written, the time forms, what decoding
 * tolerates and what it rejects with which message. Small local structs stand for real records and
 * between them use the supported member kinds, with and without kOpt. Most decoding cases run
 * through both Decode, which streams the text, and FromJSON, which walks a parsed tree, because
 * the two must agree on values and on errors. Expected values start from a default Sample, so a
 * case sets just the members it changes.
 */
#include "core/models/json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/models/mail.h"

namespace zem::models {
namespace {

// With Small at 0 only the name is written, so {"i", 0} becomes {"name":"i"} and {"j", 5} becomes
// {"name":"j","small":5}.
struct Inner {
  std::string Name;
  int32_t Small = 0;
  bool operator==(const Inner&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("name", &Inner::Name), Key("small", &Inner::Small, kOpt)};
  }
};

// One member of every supported kind, with and without kOpt.
struct Sample {
  std::string Text;
  std::string OptText;
  int64_t Count = 0;
  int64_t OptCount = 0;
  // Narrower than the decoder's 64-bit integers, which lets a test reach the range check with a
  // number that Count would accept.
  int32_t Small = 0;
  double Ratio = 0;
  bool Flag = false;
  bool OptFlag = false;
  // A plain time has no empty state of its own: its default is the Unix epoch, written as
  // 1970-01-01T00:00:00Z. The optional below is written as null when unset.
  absl::Time At;
  std::optional<absl::Time> When;
  std::optional<absl::Time> OptWhen;
  std::vector<std::string> Tags;
  std::vector<std::string> OptTags;
  Inner Nested;
  std::optional<Inner> Maybe;
  std::optional<Inner> OptMaybe;
  std::vector<Inner> Items;
  std::vector<Inner> OptItems;
  bool operator==(const Sample&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("text", &Sample::Text),
                      Key("opt_text", &Sample::OptText, kOpt),
                      Key("count", &Sample::Count),
                      Key("opt_count", &Sample::OptCount, kOpt),
                      Key("small", &Sample::Small),
                      Key("ratio", &Sample::Ratio),
                      Key("flag", &Sample::Flag),
                      Key("opt_flag", &Sample::OptFlag, kOpt),
                      Key("at", &Sample::At),
                      Key("when", &Sample::When),
                      Key("opt_when", &Sample::OptWhen, kOpt),
                      Key("tags", &Sample::Tags),
                      Key("opt_tags", &Sample::OptTags, kOpt),
                      Key("nested", &Sample::Nested),
                      Key("maybe", &Sample::Maybe),
                      Key("opt_maybe", &Sample::OptMaybe, kOpt),
                      Key("items", &Sample::Items),
                      Key("opt_items", &Sample::OptItems, kOpt)};
  }
};

// std::map keeps its keys sorted, so entries are written in key order and not in the order they
// were added.
struct WithMaps {
  std::map<std::string, std::vector<std::string>> Recent;
  std::map<std::string, int64_t> Counts;
  bool operator==(const WithMaps&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("recent", &WithMaps::Recent, kOpt), Key("counts", &WithMaps::Counts)};
  }
};

// A struct that cannot carry fields() of its own.
struct Foreign {
  std::string Label;
  std::optional<absl::Time> Seen;
  bool operator==(const Foreign&) const = default;
};

}  // namespace

// The specialisation must stand in the namespace of the Schema template, not in the unnamed one,
// so the unnamed namespace is closed above and opened again below. It must also come before the
// first use of Foreign as a record.
template <>
struct Schema<Foreign> {
  static constexpr auto fields() {
    return std::tuple{Key("label", &Foreign::Label), Key("seen", &Foreign::Seen, kOpt)};
  }
};

namespace {

absl::Time Utc(int y, int mo, int d, int h, int mi, int s) {
  return absl::FromCivil(absl::CivilSecond(y, mo, d, h, mi, s), absl::UTCTimeZone());
}

// Gives each member a value other than its empty one, so a member lost in a round trip shows up as
// a difference. A member added to Sample needs a value here as well.
Sample Filled() {
  Sample s;
  s.Text = "héllo \"quoted\"";
  s.OptText = "x";
  // Too large for 32 bits, so narrowing anywhere on the way would show.
  s.Count = -9000000000;
  s.OptCount = 3;
  s.Small = -7;
  s.Ratio = 0.5;
  s.Flag = true;
  s.OptFlag = true;
  s.At = Utc(2025, 3, 7, 9, 30, 0);
  s.When = Utc(2024, 12, 31, 23, 59, 59);
  s.OptWhen = Utc(2000, 1, 1, 0, 0, 0);
  s.Tags = {"\\Seen", "\\Flagged"};
  s.OptTags = {"a"};
  s.Nested = {"n", 1};
  s.Maybe = Inner{"m", 0};
  s.OptMaybe = Inner{"", 2};
  s.Items = {{"i", 0}, {"j", 5}};
  // One element, itself empty. The list is then not empty, so opt_items is written as
  // [{"name":""}] despite kOpt.
  s.OptItems = {{}};
  return s;
}

TEST(ModelsJson, EncodesAlwaysWrittenKeysAndDropsEmptyOptionalOnes) {
  // None of the opt_ keys appear, while plain keys show their empty forms: "", 0, false, null or
  // []. The nested record is written even when empty, but its own kOpt key small is dropped.
  EXPECT_EQ(Encode(Sample{}),
            R"({"text":"","count":0,"small":0,"ratio":0.0,"flag":false,"at":"1970-01-01T00:00:00Z",)"
            R"("when":null,"tags":[],"nested":{"name":""},"maybe":null,"items":[]})");
  EXPECT_EQ(
      Encode(Filled()),
      R"({"text":"héllo \"quoted\"","opt_text":"x","count":-9000000000,"opt_count":3,"small":-7,)"
      R"("ratio":0.5,"flag":true,"opt_flag":true,"at":"2025-03-07T09:30:00Z","when":"2024-12-31T23:59:59Z",)"
      R"("opt_when":"2000-01-01T00:00:00Z","tags":["\\Seen","\\Flagged"],"opt_tags":["a"],)"
      R"("nested":{"name":"n","small":1},"maybe":{"name":"m"},"opt_maybe":{"name":"","small":2},)"
      R"("items":[{"name":"i"},{"name":"j","small":5}],"opt_items":[{"name":""}]})");
  // ToJSON keeps the declared order too, and a list at the top is an array.
  EXPECT_EQ(ToJSON(Filled()).begin().key(), "text");
  EXPECT_EQ(Encode(std::vector<Inner>{}), "[]");
  EXPECT_EQ(Encode(std::vector<Inner>{{"a", 0}}), R"([{"name":"a"}])");
}

// Keys dropped as empty, such as small in Maybe, come back as the default value, which is why the
// comparison with the original still holds.
TEST(ModelsJson, RoundTripsThroughTextAndTree) {
  const Sample s = Filled();
  auto viaText = Decode<Sample>(Encode(s));
  // Stops the test here on failure, since reading the value of a failed result below would make no
  // sense.
  ASSERT_TRUE(viaText.ok()) << viaText.error().text();
  EXPECT_EQ(*viaText, s);
  auto viaTree = FromJSON<Sample>(ToJSON(s));
  ASSERT_TRUE(viaTree.ok()) << viaTree.error().text();
  EXPECT_EQ(*viaTree, s);
}

TEST(ModelsJson, SchemaSpecialisationServesStructsWithoutFields) {
  EXPECT_EQ(Encode(Foreign{"a", std::nullopt}), R"({"label":"a"})");
  EXPECT_EQ(Encode(Foreign{"b", Utc(2025, 1, 2, 3, 4, 5)}), R"({"label":"b","seen":"2025-01-02T03:04:05Z"})");
  // The keys come in the reverse of the declared order, and 04:04:05 at +01:00 is 03:04:05 in UTC.
  auto f = Decode<Foreign>(R"({"seen":"2025-01-02T04:04:05+01:00","label":"c"})");
  ASSERT_TRUE(f.ok()) << f.error().text();
  EXPECT_EQ(*f, (Foreign{"c", Utc(2025, 1, 2, 3, 4, 5)}));
}

TEST(ModelsJson, ApiTimeIsUtcWholeSecondsWithZ) {
  struct Case {
    absl::Time in;
    std::string want;
  };
  // The third case steps back over midnight, so the date has to change with the hour. In the last,
  // the year 99 must be padded to 0099.
  const Case cases[] = {
      {Utc(2025, 3, 7, 9, 30, 0), "2025-03-07T09:30:00Z"},
      // 09:30:15.700 at +01:00
      {Utc(2025, 3, 7, 8, 30, 15) + absl::Milliseconds(700), "2025-03-07T08:30:15Z"},
      {Utc(2025, 3, 8, 0, 30, 0) - absl::Hours(1), "2025-03-07T23:30:00Z"},
      // Before 1970 a fraction still rounds down to its second.
      {absl::UnixEpoch() - absl::Milliseconds(1), "1969-12-31T23:59:59Z"},
      {Utc(99, 1, 2, 3, 4, 5), "0099-01-02T03:04:05Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(ApiTime(c.in), c.want);

  absl::Time parsed;
  std::string err;
  // The same instant as the second case, this time with the offset and fraction read from text:
  // 09:30:15.700+01:00 is cut to 08:30:15Z.
  ASSERT_TRUE(absl::ParseTime(absl::RFC3339_full, "2025-03-07T09:30:15.700+01:00", &parsed, &err));
  EXPECT_EQ(ApiTime(parsed), "2025-03-07T08:30:15Z");
}

// A time received keeps its fraction on its way on; only what goes to the server is cut.
TEST(ModelsJson, TimesReceivedKeepTheirFractionAndOnlyServerBodiesAreCut) {
  struct Case {
    std::string received;
    std::string passed_on;
    std::string to_server;
  };
  // Offsets are turned into UTC: 06:00:00.250 at -02:30 is 08:30:00.25Z. Trailing zeros of the
  // fraction go, so .250 is passed on as .25 and .000 leaves no fraction at all.
  const Case cases[] = {
      {"2030-01-03T07:00:00.5+01:00", "2030-01-03T06:00:00.5Z", "2030-01-03T06:00:00Z"},
      {"2030-01-03T06:00:00Z", "2030-01-03T06:00:00Z", "2030-01-03T06:00:00Z"},
      {"2030-01-03T06:00:00.000Z", "2030-01-03T06:00:00Z", "2030-01-03T06:00:00Z"},
      {"2030-01-03T06:00:00.123456789Z", "2030-01-03T06:00:00.123456789Z", "2030-01-03T06:00:00Z"},
      {"2030-01-03T06:00:00.250-02:30", "2030-01-03T08:30:00.25Z", "2030-01-03T08:30:00Z"},
      {"1969-12-31T23:59:59.999Z", "1969-12-31T23:59:59.999Z", "1969-12-31T23:59:59Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.received);
    auto got = Decode<Foreign>(R"({"label":"x","seen":")" + c.received + R"("})");
    ASSERT_TRUE(got.ok()) << got.error().text();
    EXPECT_EQ(Encode(*got), R"({"label":"x","seen":")" + c.passed_on + R"("})");
    // ToServerJSON returns a tree and not text, so the member is looked up by key.
    EXPECT_EQ(ToServerJSON(*got)["seen"], c.to_server);
    // What was passed on reads back as the same instant.
    auto again = Decode<Foreign>(Encode(*got));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, *got);
  }
  // 700 ms is 700000000 ns, whose nine digits are trimmed to a single 7.
  EXPECT_EQ(ExactTime(Utc(2025, 3, 7, 9, 30, 0) + absl::Milliseconds(700)), "2025-03-07T09:30:00.7Z");
}

// Every tolerant case must read the same through Decode (streaming) and FromJSON (tree, both kinds).
void ExpectBothDecoders(const std::string& text, const Sample& want) {
  // Names the JSON text in a failure message, as the table tests call this in a loop.
  SCOPED_TRACE(text);
  auto viaText = Decode<Sample>(text);
  ASSERT_TRUE(viaText.ok()) << viaText.error().text();
  EXPECT_EQ(*viaText, want);
  // nlohmann::json walks an object in sorted key order and ordered_json in text order, so the
  // result must not depend on the order of the keys.
  auto viaTree = FromJSON<Sample>(nlohmann::json::parse(text));
  ASSERT_TRUE(viaTree.ok()) << viaTree.error().text();
  EXPECT_EQ(*viaTree, want);
  auto viaOrdered = FromJSON<Sample>(nlohmann::ordered_json::parse(text));
  ASSERT_TRUE(viaOrdered.ok()) << viaOrdered.error().text();
  EXPECT_EQ(*viaOrdered, want);
}

TEST(ModelsJson, DecodingIsTolerant) {
  struct Case {
    std::string text;
    Sample want;
  };
  // The whole of "extra" and "more" is skipped. The decoder counts depth inside an ignored value:
  // "more" goes 1, 2, 3 for its two arrays and the object, and reading resumes at 0, so the
  // "text":"no" inside never reaches Text.
  Sample unknownKeys;
  unknownKeys.Text = "yes";
  unknownKeys.Items = {{"kept", 0}};

  // 09:30:15.700 at +01:00 is 08:30:15.7 UTC, and 09:00 at -05:00 is 14:00 UTC.
  Sample times;
  times.At = Utc(2025, 3, 7, 8, 30, 15) + absl::Milliseconds(700);
  times.When = Utc(2025, 3, 7, 14, 0, 0) + absl::Nanoseconds(123456789);
  times.OptWhen = Utc(2025, 3, 7, 9, 30, 0);

  // 5.0 reaches the decoder as a floating value and is stored because it has no fraction. The 3
  // for ratio arrives as an integer and is converted to double.
  Sample numbers;
  numbers.Count = 5;
  numbers.Small = -2;
  numbers.Ratio = 3;

  // Small is 0 in both records: the earlier "small":1 and "small":3 must vanish with the value
  // they belonged to and not merge into the later one.
  Sample lastWins;
  lastWins.Text = "b";
  lastWins.Items = {{"y", 0}};
  lastWins.Nested = {"q", 0};
  lastWins.Maybe = Inner{"z", 0};

  // Streaming stops at "count":"x". The text is then parsed into a tree, which keeps only the last
  // value of each key, and the target is cleared and filled from that. Every later value here is
  // readable, so only Count differs from an empty Sample.
  Sample wrongThenReplaced;
  wrongThenReplaced.Count = 5;

  // A null in a list still takes its place as an empty element; skipping it would shift the
  // elements after it.
  Sample nullElements;
  nullElements.Items = {{}, {"b", 0}};
  nullElements.Tags = {"", "t"};

  // In the case of "when":"" the optional must end up unset. Filling it with a default time would
  // give the epoch, which is not equal to Sample{}.
  const Case cases[] = {
      {"{}", Sample{}},
      {"null", Sample{}},
      {R"({"text":null,"opt_text":null,"count":null,"small":null,"ratio":null,"flag":null,"at":null,"when":null,)"
       R"("opt_when":null,"tags":null,"nested":null,"maybe":null,"opt_maybe":null,"items":null})",
       Sample{}},
      // Unknown keys are skipped whole, even when they hold keys the record knows.
      {R"({"extra":{"text":"no","items":[{"name":"x"}]},"text":"yes","more":[1,[2,{"text":"no"}]],)"
       R"("items":[{"name":"kept","unknown":{"small":9}}],"tail":null})",
       unknownKeys},
      // Any offset, any fraction; "" is no time.
      {R"({"at":"2025-03-07T09:30:15.700+01:00","when":"2025-03-07T09:00:00.123456789-05:00",)"
       R"("opt_when":"2025-03-07T09:30:00Z","maybe":null})",
       times},
      {R"({"when":"","opt_when":""})", Sample{}},
      // 5.0 and 3 are acceptable spellings of an integer and a number.
      {R"({"count":5.0,"small":-2,"ratio":3})", numbers},
      // A repeated key replaces the earlier value whole, as a parsed tree would.
      {R"({"text":"a","text":"b","items":[{"name":"x"}],"items":[{"name":"y"}],)"
       R"("nested":{"name":"p","small":1},"nested":{"name":"q"},"maybe":{"small":3},"maybe":{"name":"z"}})",
       lastWins},
      // So does a repeated key whose earlier value could not be read.
      {R"({"count":"x","count":5,"items":5,"items":null,"nested":{"small":"b"},"nested":null,"at":"no","at":""})",
       wrongThenReplaced},
      {R"({"items":[null,{"name":"b"}],"tags":[null,"t"]})", nullElements},
  };
  for (const Case& c : cases) ExpectBothDecoders(c.text, c.want);
}

TEST(ModelsJson, DecodesListsAtTheTop) {
  // A list can be the root itself, and null and unknown keys follow the same rules there as inside
  // a record.
  auto v = Decode<std::vector<Inner>>(R"([{"name":"a"},null,{"small":2,"x":[]}])");
  ASSERT_TRUE(v.ok()) << v.error().text();
  EXPECT_EQ(*v, (std::vector<Inner>{{"a", 0}, {}, {"", 2}}));
  auto tags = FromJSON<std::vector<std::string>>(nlohmann::json::parse(R"(["a","b"])"));
  ASSERT_TRUE(tags.ok());
  EXPECT_EQ(*tags, (std::vector<std::string>{"a", "b"}));
}

TEST(ModelsJson, MapsOfTextKeysReadAndWriteAsObjects) {
  EXPECT_EQ(Encode(WithMaps{}), R"({"counts":{}})");
  // "b" is listed before "a" on purpose: the text expected below has them sorted.
  const WithMaps m{{{"b", {"x", "y"}}, {"a", {}}}, {{"n", 2}}};
  EXPECT_EQ(Encode(m), R"({"recent":{"a":[],"b":["x","y"]},"counts":{"n":2}})");

  // The second "b" must replace the first, not append to it, or the list would hold x, y, x, y.
  // "a":null still creates its entry, which matches the empty list in m.
  const std::string text =
      R"({"recent":{"b":["x","y"],"a":null,"b":["x","y"]},"counts":{"n":2},"x":{"n":1}})";
  auto viaText = Decode<WithMaps>(text);
  ASSERT_TRUE(viaText.ok()) << viaText.error().text();
  EXPECT_EQ(*viaText, m);
  auto viaTree = FromJSON<WithMaps>(nlohmann::json::parse(text));
  ASSERT_TRUE(viaTree.ok()) << viaTree.error().text();
  EXPECT_EQ(*viaTree, m);

  // The first text fails at recent.a[1] and the second at recent.a itself, so only the common
  // start of the two paths is compared.
  for (const std::string bad : {R"({"recent":{"a":["x",3]}})", R"({"recent":{"a":"x"}})"}) {
    auto r = Decode<WithMaps>(bad);
    ASSERT_FALSE(r.ok());
    EXPECT_THAT(r.error().text(), ::testing::StartsWith("recent.a"));
    auto t = FromJSON<WithMaps>(nlohmann::json::parse(bad));
    ASSERT_FALSE(t.ok());
    // Decode reads a wrongly typed text again as a tree, so both ways report the same words.
    EXPECT_EQ(t.error().text(), r.error().text());
  }
  auto notObject = Decode<WithMaps>(R"({"counts":[]})");
  ASSERT_FALSE(notObject.ok());
  EXPECT_EQ(notObject.error().text(), "counts: expected an object, got an array");
}

TEST(ModelsJson, WrongTypesAreUnreadableWithThePlaceNamed) {
  struct Case {
    std::string text;
    std::string error;
  };
  // The expected text is the path to the value, then the reason; a wrong root has no path.
  // 4294967296 is 2^32, which fits 64 bits but not the int32_t small, and 18446744073709551615 is
  // above the int64_t limit. 1e300 arrives as a floating value, so it is refused as no integer and
  // shown in short form as 1e+300. For maybe, the message names the object expected inside the
  // optional.
  const Case cases[] = {
      {R"({"count":"x"})", "count: expected an integer, got a string"},
      {R"({"items":5})", "items: expected an array, got a number"},
      {R"({"tags":["a",1]})", "tags[1]: expected a string, got a number"},
      {R"({"items":[{"name":"a"},{"small":"b"}]})", "items[1].small: expected an integer, got a string"},
      {R"({"flag":"true"})", "flag: expected a boolean, got a string"},
      {R"({"text":false})", "text: expected a string, got a boolean"},
      {R"({"text":{}})", "text: expected a string, got an object"},
      {R"({"nested":[]})", "nested: expected an object, got an array"},
      {R"({"maybe":"m"})", "maybe: expected an object, got a string"},
      {R"({"ratio":"1"})", "ratio: expected a number, got a string"},
      {R"({"at":12})", "at: expected a time string, got a number"},
      {R"({"count":1.5})", "count: expected an integer, got 1.5"},
      {R"({"small":4294967296})", "small: 4294967296 is out of range"},
      {R"({"count":18446744073709551615})", "count: 18446744073709551615 is out of range"},
      {R"({"count":1e300})", "count: expected an integer, got 1e+300"},
      {R"({"at":"yesterday"})", R"(at: "yesterday" is not an RFC 3339 time)"},
      {R"({"when":"2025-03-07 09:30:00Z"})", R"(when: "2025-03-07 09:30:00Z" is not an RFC 3339 time)"},
      {R"({"opt_when":"2025-03-07T09:30:00"})", R"(opt_when: "2025-03-07T09:30:00" is not an RFC 3339 time)"},
      {R"([])", "expected an object, got an array"},
      {R"("text")", "expected an object, got a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto viaText = Decode<Sample>(c.text);
    ASSERT_FALSE(viaText.ok());
    EXPECT_EQ(viaText.error().kind, ErrorKind::Unreadable);
    // Only the start is compared because a bad time is followed by the time parser's own
    // explanation in parentheses.
    EXPECT_THAT(viaText.error().text(), ::testing::StartsWith(c.error));
    // The error carries the decoder's words twice, as message and as detail, since callers may
    // replace the message and keep the detail.
    EXPECT_EQ(viaText.error().detail, viaText.error().text());
    auto viaTree = FromJSON<Sample>(nlohmann::json::parse(c.text));
    ASSERT_FALSE(viaTree.ok());
    EXPECT_EQ(viaTree.error().kind, ErrorKind::Unreadable);
    EXPECT_THAT(viaTree.error().text(), ::testing::StartsWith(c.error));
  }
}

TEST(ModelsJson, MalformedTextIsUnreadable) {
  // In the third text the object is complete and a stray x follows. The record has been filled by
  // then, yet the result must be an error and not that record.
  for (const std::string text :
       {"", "{", R"({"text":"a"} x)", "{'text':1}", R"({"text":"a",})", R"({"items":[{"name":"a"})"}) {
    SCOPED_TRACE(text);
    auto r = Decode<Sample>(text);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, ErrorKind::Unreadable);
    EXPECT_THAT(r.error().text(), ::testing::HasSubstr("parse error"));
  }
}

TEST(ModelsJson, EncodingReplacesInvalidUtf8InsteadOfFailing) {
  Sample s;
  // The literal is split because a hex escape takes as many hex digits as follow: written
  // together, the b would become part of \xff.
  s.Text =
      "a\xff"
      "b";
  const std::string text = Encode(s);
  // The bytes ef bf bd are U+FFFD, the replacement character, which stands in for the single
  // invalid byte.
  EXPECT_THAT(text, ::testing::HasSubstr("\"text\":\"a\xef\xbf\xbd"
                                         "b\""));
  auto back = Decode<Sample>(text);
  ASSERT_TRUE(back.ok()) << back.error().text();
  // Replacement loses the original byte, so the text read back is the replaced one and not s.Text.
  EXPECT_EQ(back->Text,
            "a\xef\xbf\xbd"
            "b");
}

TEST(ModelsJson, LongTextsSurviveTheStreamingDecoder) {
  // Long texts are moved out of the parser's buffer; the next text must not see the leftovers.
  const std::string longText(5000, 'x');
  // nlohmann::json sorts the keys, so the text reads opt_text, tags, text. Within tags the short
  // "t" comes directly after a long text that was moved out, which is where leftovers in the
  // parser's buffer would show.
  auto r = Decode<Sample>(
      nlohmann::json({{"text", longText}, {"opt_text", "short"}, {"tags", {longText, "t"}}}).dump());
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->Text, longText);
  EXPECT_EQ(r->OptText, "short");
  EXPECT_EQ(r->Tags, (std::vector<std::string>{longText, "t"}));
}

}  // namespace
}  // namespace zem::models
