/*
 * Tests sending from end to end: a real MailService, signed in as ann, talks to the development
 * server that the base fixture starts. Each test builds an Outgoing from the shared draft_ and
 * calls Send. It then checks the confirmation or error text, and often reads the Sent folder,
 * reminders or scheduled sends back through the same service to see what the server kept.
 */
#include <fstream>

#include <gmock/gmock.h>

#include "core/address/address.h"
#include "mailservice/file_transfer.h"
#include "mailservice/service_fixture.h"

namespace zem::mailservice::testing {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;

class SendingTest : public ServiceTest {
 protected:
  // The base SetUp comes first, since addUser needs the running server and signUp needs the
  // service as well. Bo has to exist as the recipient, and ann is the account that sends.
  void SetUp() override {
    ServiceTest::SetUp();
    addUser("bo");
    signUp("ann");
    draft_.To = {address::Address{"Bo", "bo@zem.example"}};
    draft_.Subject = "Notes";
    draft_.Body = "Here they are";
  }
  std::string write(const std::string& name, const std::string& content) {
    std::string path = dir_ + "/" + name;
    // Opening truncates an existing file, so a second write replaces the content. The temporary
    // stream closes at the end of this statement, which puts the bytes on disk before the path is
    // returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value; an empty pick
  // gives an empty ID.
  std::string pickOne(const std::string& path) {
    auto picked = svc_->files().pick({path});
    EXPECT_EQ(picked.size(), 1u);
    return picked.empty() ? std::string() : picked[0].ID;
  }
  drafts::Draft draft_;
};

// Trying again with the key the draft kept sends nothing twice; a changed message cannot reuse the key.
TEST_F(SendingTest, ARetryWithTheDraftsKeyIsSentOnce) {
  Outgoing out{draft_};
  out.IdempotencyKey = "draft-key-1";
  // Both rounds must report "Sent": the repeat looks like a success to the caller, and the count
  // of one row below shows that it added no message.
  for (int i = 0; i < 2; ++i) {
    auto sent = svc_->Send(ctx_, out);
    ASSERT_TRUE(sent.ok()) << sent.error().text();
    EXPECT_EQ(*sent, "Sent");
  }
  auto page = svc_->List(ctx_, Source{"folder", "", "Sent"}, 0, 10);
  ASSERT_TRUE(page.ok());
  EXPECT_THAT(page->Rows, SizeIs(1));

  out.Draft.Body = "Edited after all";
  auto edited = svc_->Send(ctx_, out);
  ASSERT_FALSE(edited.ok());
  EXPECT_EQ(edited.error().text(), "the idempotency key was already used for another message");
}

TEST_F(SendingTest, AttachmentsAreReadAtSendTimeAndForgottenAfterSuccess) {
  // The file is picked with one content and overwritten before Send, so finding "second version"
  // in the saved copy shows that picking did not fix the bytes.
  std::string path = write("notes.txt", "first version");
  std::string id = pickOne(path);
  write("notes.txt", "second version");

  // The same ID twice gives two attachments, as the picked files are released after the whole list
  // has been read and sent.
  Outgoing out{draft_, {id, id}};
  auto sent = svc_->Send(ctx_, out);
  ASSERT_TRUE(sent.ok()) << sent.error().text();
  EXPECT_EQ(*sent, "Sent");

  auto page = svc_->List(ctx_, Source{"folder", "", "Sent"}, 0, 10);
  ASSERT_TRUE(page.ok());
  ASSERT_THAT(page->Rows, SizeIs(1));
  auto message = svc_->Message(ctx_, "Sent", page->Rows[0].ID);
  ASSERT_TRUE(message.ok()) << message.error().text();
  ASSERT_THAT(message->Attachments, SizeIs(2));
  EXPECT_EQ(message->Attachments[0].Filename, "notes.txt");
  EXPECT_EQ(message->Attachments[0].ContentType, "text/plain");

  // Sets the path the fake shell gives for the save dialog; SaveAttachment returns the path it
  // wrote, which is opened below.
  shell_->SetSaveFileResult(dir_ + "/saved.txt");
  auto saved = svc_->SaveAttachment(ctx_, "Sent", page->Rows[0].ID, 0, "notes.txt");
  ASSERT_TRUE(saved.ok()) << saved.error().text();
  std::ifstream in(*saved);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "second version");

  // No idempotency key is set here, so the refusal comes from the released files, before any
  // request is made.
  auto again = svc_->Send(ctx_, out);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().text(), "An attachment is no longer available. Remove it and attach it again.");
}

TEST_F(SendingTest, AFailedSendLeavesThePickedFilesForAnotherTry) {
  std::string path = write("gone.pdf", "x");
  std::string id = pickOne(path);
  // The ID is still known after the file is removed, so this attempt fails at reading and not at
  // the lookup.
  std::remove(path.c_str());
  auto unreadable = svc_->Send(ctx_, Outgoing{draft_, {id}});
  ASSERT_FALSE(unreadable.ok());
  EXPECT_EQ(unreadable.error().text(), "Couldn\u2019t read gone.pdf.");

  write("gone.pdf", "back");
  // The same ID works again because the failed attempt released nothing.
  auto sent = svc_->Send(ctx_, Outgoing{draft_, {id}});
  EXPECT_TRUE(sent.ok()) << sent.error().text();
  auto page = svc_->List(ctx_, Source{"folder", "", "Sent"}, 0, 10);
  ASSERT_TRUE(page.ok());
  EXPECT_THAT(page->Rows, SizeIs(1)) << "the unreadable attempt sent nothing";
}

TEST_F(SendingTest, ADraftNeedsARecipientAndSomethingToSay) {
  drafts::Draft noOne = draft_;
  noOne.To.clear();
  drafts::Draft nothing = draft_;
  nothing.Body = "";
  for (const auto& d : {noOne, nothing}) {
    auto r = svc_->Send(ctx_, Outgoing{d});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(), "Add a recipient and a message first.");
  }
  // Starts from the draft with a recipient but no body, to show that quoted text alone is enough
  // to send.
  drafts::Draft quotedOnly = nothing;
  quotedOnly.Quoted = "> earlier words";
  auto r = svc_->Send(ctx_, Outgoing{quotedOnly});
  EXPECT_TRUE(r.ok()) << r.error().text();
}

TEST_F(SendingTest, ConfirmationsNameTheScheduleAndTheReminder) {
  std::string thread = server_->Deliver("ann@zem.example", "Bo <bo@zem.example>", "Notes", "hi", "").value();
  absl::Time later = absl::Now() + absl::Hours(30);
  // Cuts off the fraction of a second, so the time sent and the expected text rest on a whole
  // second.
  later = absl::FromUnixSeconds(absl::ToUnixSeconds(later));

  Outgoing scheduled{draft_};
  scheduled.SendAt = later;
  scheduled.RemindAt = later + absl::Hours(24);
  scheduled.ThreadIDs = {thread};
  auto r = svc_->Send(ctx_, scheduled);
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(*r, "Scheduled for " + svc_->DescribeTime(later) + " \u00b7 reminder " +
                    svc_->DescribeTime(later + absl::Hours(24)));
  auto reminders = svc_->Reminders(ctx_);
  ASSERT_TRUE(reminders.ok());
  EXPECT_THAT(*reminders, SizeIs(1));

  auto waiting = svc_->ScheduledSends(ctx_);
  ASSERT_TRUE(waiting.ok()) << waiting.error().text();
  ASSERT_THAT(*waiting, SizeIs(1));
  ASSERT_TRUE(svc_->CancelScheduledSend(ctx_, (*waiting)[0].ID).ok());
  auto after = svc_->ScheduledSends(ctx_);
  ASSERT_TRUE(after.ok());
  // A cancelled send may still be listed, so the test rules out the pending status and not the
  // entry.
  for (const auto& s : *after) EXPECT_NE(s.Status, "pending") << s.ID;

  // A reminder without the conversation's messages is not set and not mentioned.
  Outgoing noThread{draft_};
  noThread.RemindAt = later;
  auto plain = svc_->Send(ctx_, noThread);
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(*plain, "Sent");
  // Still the one reminder from the first send: cancelling that message did not remove it, and the
  // send without thread IDs added none.
  EXPECT_THAT(*svc_->Reminders(ctx_), SizeIs(1));
}

}  // namespace
}  // namespace zem::mailservice::testing
