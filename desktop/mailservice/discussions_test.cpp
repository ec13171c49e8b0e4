/*
 * Takes discussions through the mail service against a test server that holds ann, a second user
 * and one mail from outside. The first test follows a discussion through its whole life and looks
 * at it from the thread, the list and the discussion itself. The other two deal with the directory
 * kept in the session: when it is reused, when it is fetched again and that a failure leaves
 * nothing behind.
 */
#include <gmock/gmock.h>

#include "mailservice/service_fixture.h"
#include "mailservice/sessions.h"

namespace zem::mailservice::testing {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;

class DiscussionsTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    addUser("bo");
    ann_ = signUp("ann");
    // The server puts the mail straight into ann's mailbox, and its ID is what a discussion is
    // started from.
    message_ =
        server_->Deliver("ann@zem.example", "Ola <ola@outside.example>", "Budget", "Numbers", "").value();
  }
  std::string ann_;
  std::string message_;
};

TEST_F(DiscussionsTest, StartCommentEditDeleteAndSeeItInTheThread) {
  auto thread = svc_->Thread(ctx_, "INBOX", "Budget");
  ASSERT_TRUE(thread.ok()) << thread.error().text();
  EXPECT_TRUE(thread->CanDiscuss);
  EXPECT_THAT(thread->Discussions, IsEmpty());

  auto started = svc_->StartDiscussion(ctx_, message_, "What do you think?", {});
  ASSERT_TRUE(started.ok()) << started.error().text();
  ASSERT_THAT(started->Comments, SizeIs(1));

  auto commented = svc_->Comment(ctx_, started->ID, "Second thought", {});
  ASSERT_TRUE(commented.ok()) << commented.error().text();
  ASSERT_THAT(commented->Comments, SizeIs(2));
  std::string second = commented->Comments[1].ID;
  auto edited = svc_->EditComment(ctx_, started->ID, second, "Edited thought", {});
  ASSERT_TRUE(edited.ok()) << edited.error().text();
  EXPECT_EQ(edited->Comments[1].Body, "Edited thought");
  // Only the second comment goes, so the thread read next must show the discussion with one
  // comment left.
  ASSERT_TRUE(svc_->DeleteComment(ctx_, started->ID, second).ok());

  // The thread was first read as "Budget". Asking with "Re: " in front must lead to the same one.
  thread = svc_->Thread(ctx_, "INBOX", "Re: Budget");
  ASSERT_TRUE(thread.ok());
  ASSERT_THAT(thread->Discussions, SizeIs(1));
  EXPECT_EQ(thread->Discussions[0].ID, started->ID);
  EXPECT_THAT(thread->Discussions[0].Comments, SizeIs(1));

  auto list = svc_->Discussions(ctx_);
  ASSERT_TRUE(list.ok()) << list.error().text();
  ASSERT_THAT(*list, SizeIs(1));
  auto one = svc_->Discussion(ctx_, started->ID);
  ASSERT_TRUE(one.ok());
  // A fatal check, because the next line reads the first element, which an empty list does not
  // have.
  ASSERT_FALSE(one->Messages.empty());
  auto shared = svc_->DiscussionMessage(ctx_, started->ID, one->Messages[0].ID);
  ASSERT_TRUE(shared.ok()) << shared.error().text();
  EXPECT_EQ(shared->Subject, "Budget");

  ASSERT_TRUE(svc_->DiscussionDone(ctx_, started->ID, true).ok());
  auto missing = svc_->Discussion(ctx_, "no/such");
  EXPECT_FALSE(missing.ok());
}

TEST_F(DiscussionsTest, TheDirectoryIsFetchedOncePerSession) {
  auto first = svc_->Directory(ctx_);
  ASSERT_TRUE(first.ok()) << first.error().text();
  size_t before = first->size();
  EXPECT_GE(before, 1u);

  // The server knows cy from here on, so an answer of the old size can only come from the session.
  addUser("cy");
  auto cached = svc_->Directory(ctx_);
  ASSERT_TRUE(cached.ok());
  EXPECT_EQ(cached->size(), before) << "answered from the session's cache";

  // Switching to the account already in use still starts a new session, which has no directory
  // yet. The one entry more is cy.
  ASSERT_TRUE(svc_->SwitchAccount(ann_).ok());
  auto fresh = svc_->Directory(ctx_);
  ASSERT_TRUE(fresh.ok());
  EXPECT_EQ(fresh->size(), before + 1) << "a new session asks again";
}

TEST_F(DiscussionsTest, AFailedDirectoryLoadIsNotCached) {
  // Held on to so that its directory field can be looked at after the failed call.
  auto session = svc_->sessions().current();
  ASSERT_TRUE(session.ok());
  // No directory has been asked for yet, so with the server gone the session has nothing to answer
  // from and the fetch must fail.
  server_->Stop();
  server_.reset();
  auto failed = svc_->Directory(ctx_);
  ASSERT_FALSE(failed.ok());
  EXPECT_FALSE((*session)->directory.has_value());
}

}  // namespace
}  // namespace zem::mailservice::testing
