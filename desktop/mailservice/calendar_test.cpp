/*
 * Drives the calendar calls of the mail service against a test server, with ann signed up before
 * each test. Events come from one helper with a fixed start, and a test changes only the fields it
 * is about. The cases cover creating and listing, the join line for a meeting link, the
 * reconciling of invitees, and the notice when the server keeps a field that was cleared.
 */
#include <algorithm>

#include <gmock/gmock.h>

#include "core/common/unicode.h"
#include "core/vask/vask.h"
#include "mailservice/service_fixture.h"

namespace zem::mailservice::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// The service's constant is local to its own source, so the text is repeated here and both must
// change together.
const std::string kNotice =
    "Saved, but the server can\u2019t clear a location or notes yet, so the old ones are still there.";

class CalendarTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    signUp("ann");
    // A fixed instant keeps the events independent of the clock on the computer that runs the
    // tests.
    start_ = absl::FromUnixSeconds(1772442000) + absl::Hours(24);
  }
  models::NewEvent event(std::vector<models::NewInvitee> invitees = {}) {
    models::NewEvent e;
    e.Title = "Planning";
    e.StartAt = start_;
    e.EndAt = start_ + absl::Hours(1);
    // Padded on purpose: the service must send it as "Room 4".
    e.Location = "  Room 4  ";
    e.Description = "Agenda";
    e.Color = "blue";
    e.Invitees = std::move(invitees);
    e.SendInvites = true;
    return e;
  }
  std::vector<std::string> invitees(const std::string& id) {
    auto e = svc_->Event(ctx_, id);
    EXPECT_TRUE(e.ok());
    std::vector<std::string> out;
    if (e.ok()) {
      for (const auto& i : e->Invitees) out.push_back(i.Email);
    }
    // Sorted so that the expectations do not depend on the order in which the server lists
    // invitees.
    std::sort(out.begin(), out.end());
    return out;
  }
  absl::Time start_;
};

TEST_F(CalendarTest, CreateTrimsTheLocationAndListsTheEventInItsPeriod) {
  // The period reaches one hour beyond the event on both sides. Finding it empty first means that
  // the one event listed later can only be the new one.
  auto none = svc_->Events(ctx_, start_ - absl::Hours(1), start_ + absl::Hours(2));
  ASSERT_TRUE(none.ok()) << none.error().text();
  EXPECT_THAT(*none, IsEmpty());

  auto created = svc_->CreateEvent(ctx_, event({{"bo@x.example", "Bo"}, {"cy@x.example", "Cy"}}));
  ASSERT_TRUE(created.ok()) << created.error().text();
  EXPECT_EQ(created->Location, "Room 4");
  EXPECT_EQ(created->Description, "Agenda");
  EXPECT_THAT(invitees(created->ID), ElementsAre("bo@x.example", "cy@x.example"));

  auto listed = svc_->Events(ctx_, start_ - absl::Hours(1), start_ + absl::Hours(2));
  ASSERT_TRUE(listed.ok());
  ASSERT_THAT(*listed, SizeIs(1));
  EXPECT_EQ((*listed)[0].ID, created->ID);

  ASSERT_TRUE(svc_->DeleteEvent(ctx_, created->ID).ok());
  EXPECT_THAT(*svc_->Events(ctx_, start_ - absl::Hours(1), start_ + absl::Hours(2)), IsEmpty());
}

TEST_F(CalendarTest, AMeetingLinkLocationPutsTheJoinLineInTheNotes) {
  auto link = svc_->NewVaskLink();
  ASSERT_TRUE(link.ok());
  EXPECT_TRUE(vask::IsVaskLink(*link));
  models::NewEvent e = event();
  // The spaces must be gone before the link is recognised and copied, or they would show up in the
  // join line.
  e.Location = " " + *link + " ";
  auto created = svc_->CreateEvent(ctx_, e);
  ASSERT_TRUE(created.ok()) << created.error().text();
  EXPECT_EQ(created->Description, "Agenda\n\nJoin with Vask: " + *link);

  // Clearing only the notes: the join line goes back in, so nothing is left behind and no notice.
  e.Description = "";
  auto notice = svc_->UpdateEvent(ctx_, created->ID, e);
  ASSERT_TRUE(notice.ok()) << notice.error().text();
  EXPECT_EQ(*notice, "");
}

TEST_F(CalendarTest, UpdateReconcilesInviteesByAddressIgnoringCase) {
  auto created = svc_->CreateEvent(ctx_, event({{"ann.lee@x.example", "Ann"}, {"Bob@X.example", "Bob"}}));
  ASSERT_TRUE(created.ok()) << created.error().text();

  // The ID is remembered because the address alone could not tell a Bob who stayed from one who
  // was removed and added again.
  std::string bobID;
  for (const auto& i : created->Invitees) {
    if (text::ToLower(i.Email) == "bob@x.example") bobID = i.ID;
  }
  ASSERT_FALSE(bobID.empty());

  // Ann is missing and must go, Bob differs only in case and must stay, Cy is new with spaces
  // around the address, and Dee is new with a capital letter.
  auto notice = svc_->UpdateEvent(
      ctx_, created->ID,
      event({{"bob@x.example", "Bob"}, {"  cy@x.example ", "Cy"}, {"Dee@x.example", "Dee"}}));
  ASSERT_TRUE(notice.ok()) << notice.error().text();
  EXPECT_EQ(*notice, "");
  auto after = svc_->Event(ctx_, created->ID);
  ASSERT_TRUE(after.ok());
  ASSERT_THAT(after->Invitees, SizeIs(3));
  bool bobKept = false;
  for (const auto& i : after->Invitees) {
    EXPECT_NE(text::ToLower(i.Email), "ann.lee@x.example");
    bobKept |= i.ID == bobID;
  }
  EXPECT_TRUE(bobKept) << "Bob was left alone, not removed and added again";
}

TEST_F(CalendarTest, ClearingALocationTheServerKeepsGivesTheNotice) {
  auto created = svc_->CreateEvent(ctx_, event());
  ASSERT_TRUE(created.ok());
  models::NewEvent cleared = event();
  // Blanks alone are trimmed to nothing, so this counts as clearing the location.
  cleared.Location = "   ";
  auto notice = svc_->UpdateEvent(ctx_, created->ID, cleared);
  ASSERT_TRUE(notice.ok()) << notice.error().text();
  EXPECT_EQ(*notice, kNotice);

  // The location is "Room 4" again and no meeting link, so no join line refills the notes and they
  // really are sent empty.
  cleared = event();
  cleared.Description = "";
  notice = svc_->UpdateEvent(ctx_, created->ID, cleared);
  ASSERT_TRUE(notice.ok());
  EXPECT_EQ(*notice, kNotice);

  auto missing = svc_->UpdateEvent(ctx_, "999999", event({{"zed@x.example", "Zed"}}));
  EXPECT_FALSE(missing.ok());
}

}  // namespace
}  // namespace zem::mailservice::testing
