/*
 * Checks calendar events over HTTP: creating, reading, listing by period, updating, deleting and
 * managing invitees. Each test signs in one owner during set-up, builds request bodies from a
 * common template and reads results back through the API instead of the database. Later steps
 * reuse ids returned by earlier ones, so the sequence within a test matters. A second user is
 * added where ownership is at stake.
 */
#include "devserver/test_fixture.h"

namespace zem::devserver::testing {
namespace {

class CalendarTest : public DevServerTest {
 protected:
  void SetUp() override {
    DevServerTest::SetUp();
    me_ = signUp("mara");
  }

  // Returns the event as the server answered it, with the ids it assigned. A failed status is
  // reported but does not stop the test, since a function returning a value cannot use ASSERT.
  Json create(const Json& event) {
    auto r = post("/api/calendar/events", event, me_.token);
    Json j = body(r);
    EXPECT_EQ(r->status, 200) << r->body;
    return j["event"];
  }

  // A complete event body that tests alter field by field. The update test depends on the location
  // and description given here, so changing them changes what it expects.
  static Json event(const std::string& title, const std::string& start, const std::string& end) {
    return Json{{"title", title},       {"start_at", start},      {"end_at", end},   {"all_day", false},
                {"location", "Room 4"}, {"description", "Notes"}, {"color", "blue"}, {"send_invites", false}};
  }

  Session me_;
};

TEST_F(CalendarTest, CreateReadAndListByPeriod) {
  // The start ends in Z and the end in +00:00, so both spellings of UTC have to be accepted.
  Json e = event("Sync", "2026-03-03T09:00:00Z", "2026-03-03T09:30:00+00:00");
  e["invitees"] = Json::array(
      {{{"email", "Ann@Outside.example"}, {"name", "Ann"}}, {{"email", "bo@x.example"}, {"name", ""}}});
  e["send_invites"] = true;
  Json made = create(e);
  EXPECT_EQ(made["title"], "Sync");
  EXPECT_EQ(made["start_at"], "2026-03-03T09:00:00Z");
  EXPECT_EQ(made["location"], "Room 4");
  EXPECT_EQ(made["invitees"].size(), 2u);
  EXPECT_EQ(made["invitees"][0]["email"], "ann@outside.example");
  std::string id = made["id"];
  // Reading the event back must give exactly what creation returned, invitees included.
  EXPECT_EQ(body(get("/api/calendar/events/" + id, me_.token))["event"], made);

  create(event("Next week", "2026-03-10T09:00:00Z", "2026-03-10T10:00:00Z"));
  struct Case {
    std::string from, to;
    size_t count;
  };
  // An event belongs to a period it overlaps, and touching is not enough. Sync ends at 09:30, so a
  // period starting at 09:30 gives 0, while 09:29 to 09:31 catches its last minute and gives 1.
  for (const Case& c : std::vector<Case>{{"2026-03-02T00:00:00Z", "2026-03-09T00:00:00Z", 1},
                                         {"2026-03-03T09:30:00Z", "2026-03-04T00:00:00Z", 0},
                                         {"2026-03-03T09:29:00Z", "2026-03-03T09:31:00Z", 1},
                                         {"2026-03-01T00:00:00Z", "2026-03-31T00:00:00Z", 2},
                                         {"2026-04-01T00:00:00Z", "2026-04-30T00:00:00Z", 0}}) {
    Json list = body(get("/api/calendar/events?from=" + c.from + "&to=" + c.to, me_.token))["events"];
    // The size of a JSON null is 0 as well, so the count alone would not notice null in place of
    // an empty array.
    EXPECT_TRUE(list.is_array());
    EXPECT_EQ(list.size(), c.count) << c.from << " " << c.to;
  }
  EXPECT_EQ(get("/api/calendar/events?from=yesterday&to=2026-03-09T00:00:00Z", me_.token)->status, 400);
}

TEST_F(CalendarTest, UpdateKeepsOldLocationAndNotesWhenSentEmpty) {
  std::string id = create(event("Sync", "2026-03-03T09:00:00Z", "2026-03-03T09:30:00Z"))["id"];
  Json change = event("Sync moved", "2026-03-03T10:00:00Z", "2026-03-03T10:30:00Z");
  // An empty string means "leave as it is" for these two fields, so an update sent this way cannot
  // clear them.
  change["location"] = "";
  change["description"] = "";
  auto r = put("/api/calendar/events/" + id, change, me_.token);
  Json updated = body(r)["event"];
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(updated["title"], "Sync moved");
  EXPECT_EQ(updated["start_at"], "2026-03-03T10:00:00Z");
  EXPECT_EQ(updated["location"], "Room 4");
  EXPECT_EQ(updated["description"], "Notes");

  // Now one field is filled and the other still empty, which shows that each is decided
  // separately.
  change["location"] = "Room 9";
  updated = body(put("/api/calendar/events/" + id, change, me_.token))["event"];
  EXPECT_EQ(updated["location"], "Room 9");
  EXPECT_EQ(updated["description"], "Notes");
}

TEST_F(CalendarTest, InviteesAreAddedAndRemovedOneByOne) {
  Json e = event("Sync", "2026-03-03T09:00:00Z", "2026-03-03T09:30:00Z");
  e["invitees"] = Json::array({{{"email", "ann@outside.example"}, {"name", "Ann"}}});
  std::string id = create(e)["id"];
  auto r = post("/api/calendar/events/" + id + "/invitees", Json{{"email", "bo@x.example"}, {"name", "Bo"}},
                me_.token);
  EXPECT_EQ(r->status, 200) << r->body;
  // The same address again, whatever its case: nothing new.
  post("/api/calendar/events/" + id + "/invitees", Json{{"email", " BO@x.example "}, {"name", "Bo"}},
       me_.token);
  Json invitees = body(get("/api/calendar/events/" + id, me_.token))["event"]["invitees"];
  // Two rather than three: the repeated address also had spaces around it, so it is trimmed as
  // well as lower-cased before the comparison.
  ASSERT_EQ(invitees.size(), 2u);
  std::string ann = invitees[0]["id"];
  EXPECT_EQ(del("/api/calendar/events/" + id + "/invitees/" + ann, me_.token)->status, 200);
  invitees = body(get("/api/calendar/events/" + id, me_.token))["event"]["invitees"];
  ASSERT_EQ(invitees.size(), 1u);
  EXPECT_EQ(invitees[0]["email"], "bo@x.example");
  // The invitee is already gone, so a second removal is a 404 and not a silent success.
  EXPECT_EQ(del("/api/calendar/events/" + id + "/invitees/" + ann, me_.token)->status, 404);
  EXPECT_EQ(
      refusal(post("/api/calendar/events/" + id + "/invitees", Json{{"email", "nope"}}, me_.token), 400),
      "invalid invitee address nope");
}

TEST_F(CalendarTest, RefusalsAndOtherUsersEvents) {
  EXPECT_EQ(refusal(post("/api/calendar/events", event("x", "2026-03-03T10:00:00Z", "2026-03-03T09:00:00Z"),
                         me_.token),
                    400),
            "an event cannot end before it starts");
  // An empty start is reported as missing, not as a malformed time.
  Json no_start = event("x", "", "2026-03-03T09:00:00Z");
  EXPECT_EQ(refusal(post("/api/calendar/events", no_start, me_.token), 400), "\"start_at\" is required");
  std::string id = create(event("Mine", "2026-03-03T09:00:00Z", "2026-03-03T09:30:00Z"))["id"];
  Session bob = signUp("bob");
  // Another user's event answers 404, the same as one that does not exist, so Bob cannot learn
  // that the id is in use.
  EXPECT_EQ(get("/api/calendar/events/" + id, bob.token)->status, 404);
  EXPECT_EQ(put("/api/calendar/events/" + id, event("Hijack", "2026-03-03T09:00:00Z", "2026-03-03T09:30:00Z"),
                bob.token)
                ->status,
            404);
  EXPECT_EQ(del("/api/calendar/events/" + id, bob.token)->status, 404);
  EXPECT_EQ(body(get("/api/calendar/events?from=2026-03-01T00:00:00Z&to=2026-04-01T00:00:00Z",
                     bob.token))["events"],
            Json::array());
  // The owner deletes after Bob's attempts, so this 200 also proves that his delete left the event
  // in place.
  EXPECT_EQ(del("/api/calendar/events/" + id, me_.token)->status, 200);
  EXPECT_EQ(get("/api/calendar/events/" + id, me_.token)->status, 404);
}

}  // namespace
}  // namespace zem::devserver::testing
