/*
 * Runs the service's list, thread, message, reminder and people operations against the fixture's
 * server, with an account signed up before each test. Most tests deliver messages, call the
 * service and then read the result back through a second operation, so they check what reached the
 * server and not just the returned status. Others pin down local rules: how an unknown list kind
 * is quoted, who counts as the viewer, and which clock and zone times are given in.
 */
#include <algorithm>

#include <gmock/gmock.h>

#include "core/address/address.h"
#include "mailservice/service_fixture.h"
#include "mailservice/sessions.h"

namespace zem::mailservice::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

class MailOperationsTest : public ServiceTest {
 protected:
  // The base fixture is set up first, since signing up needs the server and service it provides.
  void SetUp() override {
    ServiceTest::SetUp();
    signUp("ann");
  }
  // Returns the new message's ID. A failed delivery marks the test as failed but lets it go on
  // with an empty ID, because the ASSERT macros can't be used in a function that returns a value.
  std::string deliver(const std::string& subject,
                      const std::string& from = "Ola Berg <ola@outside.example>") {
    auto id = server_->Deliver("ann@zem.example", from, subject, "About " + subject, "");
    EXPECT_TRUE(id.ok());
    return id.ok() ? *id : std::string();
  }
  ListPage list(Source source, int64_t offset = 0, int64_t limit = 50) {
    auto page = svc_->List(ctx_, source, offset, limit);
    // The error text is evaluated only when the check fails, so error() isn't called on a good
    // page.
    EXPECT_TRUE(page.ok()) << page.error().text();
    return page.ok() ? std::move(page).value() : ListPage{};
  }
  static std::vector<std::string> subjects(const ListPage& page) {
    std::vector<std::string> out;
    for (const auto& r : page.Rows) out.push_back(r.Subject);
    return out;
  }
};

TEST_F(MailOperationsTest, InboxPagesCountOwnRowsAndPutRelatedSentRowsLast) {
  deliver("Budget");
  deliver("Lunch");
  deliver("Trip");
  drafts::Draft reply;
  reply.To = {address::Address{"Ola Berg", "ola@outside.example"}};
  reply.Subject = "Re: Budget";
  reply.Body = "Looks good";
  // Leaves a fourth message in Sent, which must show up beside its conversation without being
  // counted in the inbox.
  auto sent = svc_->Send(ctx_, Outgoing{reply});
  ASSERT_TRUE(sent.ok()) << sent.error().text();

  // Three inbox messages in pages of two: this page owns two rows and the next one, from offset 2,
  // owns the last. Count stays the total of 3.
  ListPage first = list(Source{"inbox"}, 0, 2);
  EXPECT_EQ(first.OwnCount, 2);
  EXPECT_EQ(first.Count, 3);
  ListPage second = list(Source{"inbox"}, 2, 2);
  EXPECT_EQ(second.OwnCount, 1);
  // An ASSERT, since the lines below index into Rows and would read past the end of a short list.
  ASSERT_GE(second.Rows.size(), 2u) << "the reply in Sent comes with its conversation";
  // The first message delivered comes on the last page, so the inbox lists the newest first.
  EXPECT_EQ(second.Rows[0].Subject, "Budget");
  EXPECT_EQ(second.Rows[0].Mailbox, "INBOX");
  EXPECT_EQ(second.Rows.back().Subject, "Re: Budget");
  EXPECT_EQ(second.Rows.back().Mailbox, "Sent");
  // Stops at OwnCount because related rows from Sent may follow the page's own.
  for (int64_t i = 0; i < first.OwnCount; ++i) EXPECT_EQ(first.Rows[i].Mailbox, "INBOX");

  // Sent is paired with the inbox the other way round.
  ListPage sentList = list(Source{"folder", "", "Sent"});
  EXPECT_EQ(sentList.OwnCount, 1);
  EXPECT_EQ(sentList.Rows[0].Mailbox, "Sent");
  // The one Sent row is "Re: Budget", so a plain "Budget" can only be the related inbox message.
  EXPECT_THAT(subjects(sentList), Contains("Budget"));
  // Mailbox names are exact: "sent" is not the Sent folder.
  EXPECT_FALSE(svc_->List(ctx_, Source{"folder", "", "sent"}, 0, 50).ok());

  // Source is filled by position: kind, ID, name, then query.
  ListPage search = list(Source{"search", "", "", "Lunch"});
  EXPECT_EQ(search.OwnCount, 1);
  EXPECT_THAT(subjects(search), ElementsAre("Lunch"));

  ListPage empty = list(Source{"folder", "", "Archive"});
  EXPECT_THAT(empty.Rows, IsEmpty());
  EXPECT_EQ(empty.OwnCount, 0);
}

TEST_F(MailOperationsTest, UnknownListKindsAreRefusedWithTheKindQuoted) {
  // A plausible but unsupported kind, a known kind in the wrong case, one with characters that
  // need escaping, and an empty one. In the third, the newline must come out as a backslash and an
  // n.
  const std::pair<std::string, std::string> cases[] = {
      {"reminders", "unknown list \"reminders\""},
      {"Inbox", "unknown list \"Inbox\""},
      {"a\"b\\c\n", "unknown list \"a\\\"b\\\\c\\n\""},
      {"", "unknown list \"\""},
  };
  for (const auto& [kind, want] : cases) {
    auto page = svc_->List(ctx_, Source{kind}, 0, 50);
    ASSERT_FALSE(page.ok());
    EXPECT_EQ(page.error().text(), want);
  }
}

TEST_F(MailOperationsTest, MetaSetsTheViewersAddressUsedByGroupAndReplies) {
  auto meta = svc_->Meta(ctx_);
  ASSERT_TRUE(meta.ok()) << meta.error().text();
  EXPECT_EQ(meta->User.Email, "ann@zem.example");
  EXPECT_THAT(meta->Mailboxes, Not(IsEmpty()));
  EXPECT_THAT(meta->Labels, Not(IsEmpty()));
  EXPECT_EQ(svc_->sessions().me(), "ann@zem.example");

  // The sender's address is the one Meta reported, so Group must show this participant as "me"
  // instead of by name.
  models::MessageSummary mine;
  mine.ID = "1";
  mine.Subject = "Plan";
  mine.From = "Ann <ann@zem.example>";
  auto views = svc_->Group({mine});
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].Participants, "me");
}

TEST_F(MailOperationsTest, ThreadAsksForTheBaseSubjectAndActionsReachTheServer) {
  std::string first = deliver("Budget");
  std::string second = deliver("Re: Budget");
  deliver("Other");

  // Neither delivered subject matches this one literally. Both are found because the prefixes are
  // stripped to "Budget", and "Other" stays out.
  auto thread = svc_->Thread(ctx_, "INBOX", "Re: Fwd: Budget");
  ASSERT_TRUE(thread.ok()) << thread.error().text();
  EXPECT_EQ(thread->Messages.size(), 2u);
  EXPECT_THAT(thread->Discussions, IsEmpty());

  auto message = svc_->Message(ctx_, "INBOX", first);
  ASSERT_TRUE(message.ok()) << message.error().text();
  EXPECT_EQ(message->BodyText.find("About Budget") != std::string::npos, true);

  ASSERT_TRUE(svc_->SetFlags(ctx_, {first}, {"\\Flagged", "\\Seen"}, {}).ok());
  auto meta = svc_->Meta(ctx_);
  ASSERT_TRUE(meta.ok());
  // The label's ID is looked up by its name, because ApplyLabels and the label list both take the
  // ID.
  std::string important;
  for (const auto& l : meta->Labels) {
    if (l.Name == "Important") important = l.ID;
  }
  ASSERT_FALSE(important.empty());
  ASSERT_TRUE(svc_->ApplyLabels(ctx_, {first}, {important}, {}).ok());
  ListPage labelled = list(Source{"label", important});
  EXPECT_THAT(subjects(labelled), ElementsAre("Budget"));
  EXPECT_EQ(labelled.OwnCount, 1);

  // Listed again after the change, so the flags checked are those the server now reports.
  ListPage inbox = list(Source{"inbox"});
  auto budget = std::find_if(inbox.Rows.begin(), inbox.Rows.end(), [&](auto& r) { return r.ID == first; });
  ASSERT_NE(budget, inbox.Rows.end());
  EXPECT_THAT(budget->Flags, Contains("\\Flagged"));
  EXPECT_THAT(budget->Flags, Contains("\\Seen"));

  // Moves the whole conversation: the inbox must keep only "Other", and Archive must own both
  // messages.
  ASSERT_TRUE(svc_->Move(ctx_, {first, second}, "Archive").ok());
  EXPECT_THAT(subjects(list(Source{"inbox"})), ElementsAre("Other"));
  EXPECT_EQ(list(Source{"folder", "", "Archive"}).OwnCount, 2);
}

TEST_F(MailOperationsTest, RemindersAreSetListedAndCancelled) {
  std::string id = deliver("Budget");
  auto none = svc_->Reminders(ctx_);
  ASSERT_TRUE(none.ok());
  EXPECT_THAT(*none, IsEmpty());

  ASSERT_TRUE(svc_->Remind(ctx_, {id}, absl::Now() + absl::Hours(2)).ok());
  auto some = svc_->Reminders(ctx_);
  ASSERT_TRUE(some.ok()) << some.error().text();
  ASSERT_EQ(some->size(), 1u);
  // Cancelling takes the reminder's own ID from the list, not the ID of the message it was set on.
  ASSERT_TRUE(svc_->CancelReminder(ctx_, (*some)[0].ID).ok());
  EXPECT_THAT(*svc_->Reminders(ctx_), IsEmpty());
}

TEST_F(MailOperationsTest, PeopleLookupsTrimAndTreatUnknownAsEmpty) {
  deliver("Budget");
  // Separators on both sides of the name must not make the search fail; only success is checked,
  // not which contacts come back.
  auto contacts = svc_->Contacts(ctx_, " ,;ola;, ", 5);
  ASSERT_TRUE(contacts.ok()) << contacts.error().text();
  auto everyone = svc_->Contacts(ctx_, "", 5);
  ASSERT_TRUE(everyone.ok()) << everyone.error().text();

  // An unknown person is a success without a value, so callers can tell it from a failed request.
  auto nobody = svc_->Person(ctx_, "  NOBODY@nowhere.example ");
  ASSERT_TRUE(nobody.ok()) << nobody.error().text();
  EXPECT_FALSE(nobody->has_value());

  auto picture = svc_->Avatar(ctx_, " NOBODY@nowhere.example");
  ASSERT_TRUE(picture.ok()) << picture.error().text();
  EXPECT_EQ(*picture, "");
}

TEST_F(MailOperationsTest, ReplyDraftLeavesOutTheViewerOnlyWhenSignedIn) {
  models::Message m;
  m.ID = "1";
  m.Subject = "Budget";
  m.From = "Ola Berg <ola@outside.example>";
  m.To = "Ann <ann@zem.example>, Bo <bo@zem.example>";
  drafts::Draft signedIn = svc_->ReplyDraft(m, "replyAll");
  auto has = [](const drafts::Draft& d, const std::string& email) {
    // Looks in both To and Cc, so the test doesn't depend on which of them a recipient is put in.
    for (const auto* list : {&d.To, &d.Cc}) {
      for (const auto& a : *list) {
        if (a.Email == email) return true;
      }
    }
    return false;
  };
  EXPECT_FALSE(has(signedIn, "ann@zem.example"));
  EXPECT_TRUE(has(signedIn, "bo@zem.example"));
  EXPECT_EQ(signedIn.Subject, "Re: Budget");

  // With nobody signed in there is no viewer to leave out, so the same message now keeps Ann among
  // the recipients.
  svc_->SignOut(ctx_, svc_->State().Current->ID);
  drafts::Draft signedOut = svc_->ReplyDraft(m, "replyAll");
  EXPECT_TRUE(has(signedOut, "ann@zem.example"));
}

TEST_F(MailOperationsTest, TimesUseTheServicesClockAndZone) {
  auto presets = svc_->TimePresets();
  ASSERT_FALSE(presets.empty());
  for (const auto& p : presets) EXPECT_GT(p.Date, now_) << p.ID;
  // 23 hours ahead is 8:00 AM on the next day, so the fixture's clock stands at 9:00 AM in the
  // service's zone.
  EXPECT_EQ(svc_->DescribeTime(now_ + absl::Hours(23)), "Tomorrow, 8:00 AM");
}

}  // namespace
}  // namespace zem::mailservice::testing
