/*
 * Drives the comment watcher from update to notification with a hand-fired scheduler, a fake
 * notifier and a fetch that returns whatever the fixture's list holds. A typical case primes the
 * watcher with a first list, which is learned without being announced, then changes the list,
 * checks again and reads what the notifier received. The hooks and the fetch read the fixture's
 * fields at call time, so changing a field between checks is enough.
 */
#include "discussions/discussion_watcher.h"

#include <mutex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "discussions/comment_notification.h"
#include "notify/dock_badge.h"
#include "platform/fake/fake_badge.h"
#include "platform/fake/fake_notifier.h"

namespace zem::discussions {
namespace {

using models::DiscussionSummary;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Braced initialisers are evaluated left to right, so the ID copies the address before it is
// moved; the arguments of an ordinary call have no such fixed order.
models::DiscussionPerson Person(std::string email, std::string name = "") {
  return models::DiscussionPerson{"id-" + email, std::move(email), std::move(name)};
}

DiscussionSummary Disc(std::string id, std::string subject, bool unread,
                       std::optional<models::LatestComment> latest = std::nullopt) {
  DiscussionSummary d;
  d.ID = std::move(id);
  d.Subject = std::move(subject);
  d.Unread = unread;
  d.LatestComment = std::move(latest);
  return d;
}

// Takes the time stamp first, although the struct is filled in the order body, time stamp, author;
// that lets the body have a default.
models::LatestComment Said(std::string at, models::DiscussionPerson who, std::string body = "A comment") {
  return models::LatestComment{std::move(body), std::move(at), std::move(who)};
}

struct DiscussionFixture : ::testing::Test {
  Context session = Context().WithCancel();
  accounts::Account account{"acc-1", "me@example.com", "Me", "http://mail.test"};
  std::shared_ptr<notify::ManualScheduler> timers = std::make_shared<notify::ManualScheduler>();
  std::shared_ptr<platform::FakeNotifier> notifier = std::make_shared<platform::FakeNotifier>();
  std::shared_ptr<notify::NotifierSlot> slot = std::make_shared<notify::NotifierSlot>();
  std::vector<std::string> lines;

  std::mutex mu;
  std::vector<DiscussionSummary> list;
  std::optional<Error> fetchError;
  int fetches = 0;
  bool focused = false;
  bool several = false;
  // Declared last so that it is destroyed first, while the fields its hooks and fetch capture
  // still exist.
  std::unique_ptr<DiscussionWatcher> watcher;

  DiscussionFixture() {
    slot->Set(notifier);
    notify::WatcherHooks hooks;
    // Differs in letter case from the account's address, so own comments are recognised only if
    // case is ignored.
    hooks.ownAddress = [] { return std::string("ME@example.com"); };
    hooks.windowFocused = [this] { return focused; };
    hooks.severalAccounts = [this] { return several; };
    hooks.notifier = slot;
    hooks.log = [this](std::string_view l) { lines.emplace_back(l); };
    hooks.scheduler = timers;
    watcher = std::make_unique<DiscussionWatcher>(
        session, account,
        [this](const Context&) -> Result<std::vector<DiscussionSummary>> {
          std::lock_guard lk(mu);
          ++fetches;
          if (fetchError) return *fetchError;
          return list;
        },
        hooks);
  }

  // Takes the same path as a real update: it arms the timer, then fires it by hand instead of
  // waiting 1.5 s.
  void check() {
    watcher->watchDiscussions();
    timers->FireAll();
  }
  // An empty list primes the watcher too, so a discussion that appears afterwards counts as new.
  void prime(std::vector<DiscussionSummary> l = {}) {
    list = std::move(l);
    check();
  }
};

TEST_F(DiscussionFixture, ABurstOfUpdatesLeadsToOneReadAfterTheDelay) {
  watcher->watchDiscussions();
  watcher->watchDiscussions();
  watcher->watchDiscussions();
  // Each call replaces the pending timer, so three calls leave one delay of 1500 ms and lead to
  // one fetch.
  EXPECT_EQ(timers->PendingDelays(), std::vector<absl::Duration>{absl::Milliseconds(1500)});
  timers->FireAll();
  EXPECT_EQ(fetches, 1);
}

TEST_F(DiscussionFixture, TheFirstLookAnnouncesNothing) {
  // The comment is unread and by someone else, so only its being the first look keeps it quiet.
  prime({Disc("d1", "Budget", true, Said("t1", Person("ann@example.com", "Ann Lee")))});
  EXPECT_TRUE(watcher->watch().primed());
  EXPECT_THAT(notifier->Sent(), IsEmpty());
}

TEST_F(DiscussionFixture, AColleaguesCommentIsAnnouncedOnce) {
  prime({Disc("d1", "Budget", true, Said("t1", Person("ann@example.com", "Ann Lee")))});
  // The stamp moves from t1 to t2, which makes it news. The padded name and body must both come
  // out trimmed.
  list = {Disc("d1", "Budget", true, Said("t2", Person("ann@example.com", "  Ann Lee "), "Looks good  "))};
  check();
  // This look finds t2 already recorded, so the count stays at one.
  check();
  auto sent = notifier->Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].title, "Ann Lee");
  EXPECT_EQ(sent[0].subtitle, "");
  EXPECT_EQ(sent[0].body, "Budget\nLooks good");
  EXPECT_EQ(sent[0].thread_id, "acc-1");
  EXPECT_EQ(sent[0].data, (platform::NotificationData{{"account", "acc-1"}, {"discussion", "d1"}}));
}

TEST_F(DiscussionFixture, ReadOrOwnCommentsAreRecordedButNotAnnounced) {
  prime({Disc("d1", "A", true, Said("t1", Person("ann@example.com"))),
         Disc("d2", "B", true, Said("t1", Person("bob@example.com")))});
  // d1 has a new comment but is read, and d2's new comment is the user's own in other letter case.
  // Both t2 stamps are recorded all the same.
  list = {Disc("d1", "A", false, Said("t2", Person("ann@example.com"))),
          Disc("d2", "B", true, Said("t2", Person("Me@Example.COM")))};
  check();
  EXPECT_THAT(notifier->Sent(), IsEmpty());
  // A later comment by someone else on the still-unread discussion is announced.
  list[1].LatestComment = Said("t3", Person("bob@example.com", "Bob Stone"));
  check();
  ASSERT_EQ(notifier->Sent().size(), 1u);
  EXPECT_EQ(notifier->Sent()[0].data.at("discussion"), "d2");
}

TEST_F(DiscussionFixture, SeveralDiscussionsNameEachAuthorOnceInListOrder) {
  prime();
  list = {Disc("d1", "A", true, Said("t1", Person("ann@example.com", "Ann Lee"))),
          Disc("d2", "B", true, Said("t1", Person("bob@example.com", "Bob Stone"))),
          Disc("d3", "C", true, Said("t1", Person("ann@example.com", "Ann Lee")))};
  check();
  auto sent = notifier->Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].title, "3 new comments");
  // The watch returns d3, d2, d1 and the builder walks that backwards, so the names come as Ann,
  // Bob, Ann and the second Ann is dropped.
  EXPECT_EQ(sent[0].body, "Ann, Bob");
  // The discussion key is set only for a batch of one.
  EXPECT_EQ(sent[0].data.count("discussion"), 0u);
}

TEST_F(DiscussionFixture, ADiscussionWithoutCommentsIsSkippedUntilItGetsOne) {
  // Nothing is remembered for d1 without a latest comment, so the later t1 is compared with an
  // empty stamp and counts as new.
  prime({Disc("d1", "Quiet", true)});
  list = {Disc("d1", "Quiet", true, Said("t1", Person("ann@example.com", "Ann Lee"), "First!"))};
  check();
  ASSERT_EQ(notifier->Sent().size(), 1u);
  EXPECT_EQ(notifier->Sent()[0].body, "Quiet\nFirst!");
}

TEST_F(DiscussionFixture, CommentsWhileFocusedAreNeverAnnounced) {
  prime();
  focused = true;
  list = {Disc("d1", "A", true, Said("t1", Person("ann@example.com")))};
  // Records t1 although the notification is held back; the check after the focus is lost finds the
  // same stamp and has nothing to announce.
  check();
  focused = false;
  check();
  EXPECT_THAT(notifier->Sent(), IsEmpty());
}

TEST_F(DiscussionFixture, TitleEndsWithTheAccountWhenThereAreSeveral) {
  several = true;
  prime();
  list = {Disc("d1", "", true, Said("t1", Person("ann@example.com", "   ")))};
  check();
  ASSERT_EQ(notifier->Sent().size(), 1u);
  // A blank name falls back to the address; an empty subject is not replaced.
  EXPECT_EQ(notifier->Sent()[0].title, "ann@example.com \u00b7 me@example.com");
  // The joined text is a newline followed by "A comment", and trimming removes the leading
  // newline.
  EXPECT_EQ(notifier->Sent()[0].body, "A comment");
}

TEST_F(DiscussionFixture, CommentNotificationsLeaveTheBadgeAlone) {
  // The watcher is never given the badge; this pins that a comment only reaches the notifier.
  auto dock = std::make_shared<platform::FakeBadge>();
  notify::DockBadge badge(dock);
  prime();
  list = {Disc("d1", "A", true, Said("t1", Person("ann@example.com")))};
  check();
  EXPECT_EQ(notifier->Sent().size(), 1u);
  EXPECT_THAT(dock->Calls(), IsEmpty());
}

TEST_F(DiscussionFixture, FailuresKeepTheWatchOrAreLogged) {
  fetchError = Error::Failed("offline");
  // The failed read returns before the watch is reached, so the watcher stays unprimed and the
  // next prime is the real first look.
  prime({Disc("d1", "A", true, Said("t1", Person("ann@example.com")))});
  EXPECT_FALSE(watcher->watch().primed());
  fetchError.reset();
  prime({Disc("d1", "A", true, Said("t1", Person("ann@example.com")))});
  notifier->SetSendResult(Error::Failed("daemon gone"));
  list = {Disc("d1", "A", true, Said("t2", Person("ann@example.com")))};
  // t2 is recorded before the send fails, so the failure shows up only as one log line.
  check();
  EXPECT_THAT(lines, ElementsAre("notification: daemon gone"));
}

TEST_F(DiscussionFixture, WithoutANotifierTheListIsStillKept) {
  slot->Set(nullptr);
  prime();
  list = {Disc("d1", "A", true, Said("t1", Person("ann@example.com")))};
  // The check stops at the empty slot only after the list was compared, so t1 is recorded here.
  check();
  slot->Set(notifier);
  check();  // already recorded: not announced late
  EXPECT_THAT(notifier->Sent(), IsEmpty());
}

TEST_F(DiscussionFixture, ADiscussionThatLeavesTheListAndReturnsIsAnnouncedAgain) {
  DiscussionSummary d = Disc("d1", "A", true, Said("t1", Person("ann@example.com")));
  prime();
  list = {d};
  check();
  // The empty list replaces the kept stamps, so d1 is forgotten and its unchanged t1 is news once
  // more.
  list = {};
  check();
  list = {d};
  check();
  EXPECT_EQ(notifier->Sent().size(), 2u);
}

TEST_F(DiscussionFixture, NothingRunsAfterTheSessionIsCancelled) {
  prime();
  list = {Disc("d1", "A", true, Said("t1", Person("ann@example.com")))};
  watcher->watchDiscussions();
  session.Cancel();
  EXPECT_EQ(timers->FireAll(), 0u);
  // A direct call goes round the timer, so this exercises the context test inside check itself.
  watcher->checkDiscussions(session);
  watcher.reset();
  EXPECT_EQ(timers->FireAll(), 0u);
  // The single fetch is the one prime made before the cancellation.
  EXPECT_EQ(fetches, 1);
  EXPECT_THAT(notifier->Sent(), IsEmpty());
}

}  // namespace
}  // namespace zem::discussions
