/*
 * Drives the watcher with a scripted page, fakes and a manual scheduler, so the delay passes only
 * when a test fires the timers. Typically a test primes the watcher, replaces the page, checks
 * again and then compares what the notifier, the badge and the log recorded. The wording built by
 * MailNotification is checked here too, both directly and through what was sent.
 */
#include "notify/inbox_watcher.h"

#include <mutex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/models/json.h"
#include "notify/mail_notification.h"
#include "platform/fake/fake_badge.h"
#include "platform/fake/fake_notifier.h"

namespace zem::notify {
namespace {

using models::MessageSummary;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Without flags the message counts as unread. Mailbox stays empty, which leaves it to
// MailNotification to fill in.
MessageSummary Msg(std::string id, std::string from, std::string subject = "Hello", std::string snippet = "",
                   std::vector<std::string> flags = {}) {
  MessageSummary m;
  m.ID = std::move(id);
  m.From = std::move(from);
  m.Subject = std::move(subject);
  m.Snippet = std::move(snippet);
  m.Flags = std::move(flags);
  return m;
}

// A session's watcher with a scripted inbox, fake notifier and badge, and timers that fire on demand.
struct InboxFixture : ::testing::Test {
  Context session = Context().WithCancel();
  accounts::Account account{"acc-1", "me@example.com", "Me", "http://mail.test"};
  std::shared_ptr<ManualScheduler> timers = std::make_shared<ManualScheduler>();
  std::shared_ptr<platform::FakeNotifier> notifier = std::make_shared<platform::FakeNotifier>();
  std::shared_ptr<NotifierSlot> slot = std::make_shared<NotifierSlot>();
  std::shared_ptr<platform::FakeBadge> dock = std::make_shared<platform::FakeBadge>();
  std::shared_ptr<DockBadge> badge = std::make_shared<DockBadge>(dock);
  std::vector<std::string> lines;

  std::mutex mu;
  std::vector<MessageSummary> inbox;
  std::optional<Error> fetchError;
  int fetches = 0;
  bool focused = false;
  bool several = false;

  std::unique_ptr<InboxWatcher> watcher;

  InboxFixture() {
    slot->Set(notifier);
    WatcherHooks hooks;
    // Spelled with other capitals than the account's address, so the own-mail filter has to ignore
    // letter case.
    hooks.ownAddress = [] { return std::string("Me@Example.com"); };
    // The hooks read the fixture's fields when they are called, so a test can change the focus or
    // the number of accounts between two checks.
    hooks.windowFocused = [this] { return focused; };
    hooks.severalAccounts = [this] { return several; };
    hooks.notifier = slot;
    hooks.log = [this](std::string_view l) { lines.emplace_back(l); };
    hooks.scheduler = timers;
    watcher = std::make_unique<InboxWatcher>(
        session, account,
        [this](const Context&) -> Result<std::vector<MessageSummary>> {
          std::lock_guard lk(mu);
          // Counted before the error is returned, so a failed read counts as a fetch too.
          ++fetches;
          if (fetchError) return *fetchError;
          return inbox;
        },
        hooks, badge);
  }

  // One settled burst: arm and let the timer fire.
  void check() {
    watcher->watchInbox();
    timers->FireAll();
  }
  // The first look of the session, which only learns the inbox.
  void prime(std::vector<MessageSummary> page = {}) {
    inbox = std::move(page);
    check();
  }
};

TEST_F(InboxFixture, ABurstOfEventsLeadsToOneReadAfterTheDelay) {
  for (int i = 0; i < 10; ++i) watcher->watchInbox();
  EXPECT_EQ(fetches, 0);
  // Ten calls leave one pending timer, because each call replaces the one before it.
  EXPECT_EQ(timers->PendingDelays(), std::vector<absl::Duration>{absl::Milliseconds(1500)});
  timers->FireAll();
  EXPECT_EQ(fetches, 1);
}

TEST_F(InboxFixture, TheFirstLookAnnouncesNothing) {
  prime({Msg("1", "Ann Lee <ann@example.com>"), Msg("2", "bob@example.com")});
  // The page was learned although nothing was announced, so the silence comes from the first look
  // and not from a failed read.
  EXPECT_TRUE(watcher->watch().primed());
  EXPECT_THAT(notifier->Sent(), IsEmpty());
  EXPECT_THAT(dock->Calls(), IsEmpty());
}

TEST_F(InboxFixture, NewMailIsAnnouncedOnceWithItsMessage) {
  prime({Msg("1", "old@example.com")});
  // The page now holds 2 and 1, and only 2 is unknown. The spaces around the snippet are there for
  // the trimming check below.
  inbox.insert(inbox.begin(), Msg("2", "Ann Lee <ann@example.com>", "Lunch?", "  Noon at the usual place  "));
  check();
  check();  // the same page again: nothing new

  auto sent = notifier->Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].title, "Ann Lee");
  EXPECT_EQ(sent[0].subtitle, "");
  // The subject and snippet are joined first and trimmed as one text, so the trailing spaces go
  // but the two after the line break stay.
  EXPECT_EQ(sent[0].body, "Lunch?\n  Noon at the usual place");
  EXPECT_EQ(sent[0].thread_id, "acc-1");
  EXPECT_EQ(sent[0].data.at("account"), "acc-1");
  // The form of a version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a or b.
  // The other digits vary from run to run, so only the form can be compared.
  EXPECT_THAT(sent[0].id,
              ::testing::MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  auto carried = models::Decode<MessageSummary>(sent[0].data.at("message"));
  ASSERT_TRUE(carried.ok());
  EXPECT_EQ(carried->ID, "2");
  // Msg left the mailbox empty, so this value was filled in before the message was encoded.
  EXPECT_EQ(carried->Mailbox, "INBOX");
  EXPECT_THAT(dock->Calls(), ElementsAre("set:1"));
}

TEST_F(InboxFixture, TitleAndBodyOfOneMessage) {
  struct Case {
    MessageSummary m;
    const char* title;
    const char* body;
  };
  // The first case has neither subject nor snippet, so the line break after the placeholder is
  // trimmed away. The second has no display name, so the title falls back to the bare address. The
  // third loses the line break that an empty snippet leaves behind.
  const Case cases[] = {
      {Msg("a", "Ann Lee <ann@example.com>", "", ""), "Ann Lee", "(no subject)"},
      {Msg("b", "<bob@example.com>", "", "Body text"), "bob@example.com", "(no subject)\nBody text"},
      {Msg("c", "carol@example.com", "Plan", ""), "carol@example.com", "Plan"},
  };
  for (const Case& c : cases) {
    auto n = MailNotification(account, {c.m}, false);
    EXPECT_EQ(n.title, c.title) << c.m.ID;
    EXPECT_EQ(n.body, c.body) << c.m.ID;
  }
}

TEST_F(InboxFixture, ReadMailAndOwnMailAreNotAnnounced) {
  // An empty page primes the watcher as well, so everything on the next page is unknown to it.
  prime();
  // Message 1 is read and 2 comes from the own address in other capitals. Message 3 has a flag,
  // but not the one that marks it read, so it alone remains.
  inbox = {Msg("1", "ann@example.com", "Read", "", {"\\Seen"}), Msg("2", "Me <ME@example.COM>", "Mine"),
           Msg("3", "ann@example.com", "Starred", "", {"\\Flagged"})};
  check();
  auto sent = notifier->Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, "Starred");
}

TEST_F(InboxFixture, SeveralMessagesNameEachSenderOnceInPageOrder) {
  prime();
  inbox = {Msg("1", "Ann Lee <ann@example.com>"), Msg("2", "Ann Lee <ann2@example.com>"),
           Msg("3", "Bob Stone <bob@example.com>")};
  check();
  auto sent = notifier->Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].title, "3 new messages");
  // The watch returns 3, 2, 1 and MailNotification walks that backwards, giving Ann, Ann, Bob. The
  // second Ann is dropped although her address differs, because first names are compared.
  EXPECT_EQ(sent[0].body, "Ann, Bob");
  // No single message stands for the group, so a click on it falls back to the mail menu event.
  EXPECT_EQ(sent[0].data.count("message"), 0u);
  // The badge counts messages, not the two names shown.
  EXPECT_EQ(badge->unseen(), 3);
}

TEST_F(InboxFixture, WithSeveralAccountsTheTitleNamesTheAccount) {
  several = true;
  prime();
  inbox = {Msg("1", "Ann Lee <ann@example.com>")};
  check();
  ASSERT_EQ(notifier->Sent().size(), 1u);
  // The suffix is the stored account's address, not the spelling that the ownAddress hook returns.
  EXPECT_EQ(notifier->Sent()[0].title, "Ann Lee \u00b7 me@example.com");
}

TEST_F(InboxFixture, MailArrivingWhileFocusedIsNeverAnnounced) {
  prime();
  focused = true;
  inbox = {Msg("1", "ann@example.com")};
  // This check learns message 1 and then stops at the focus test, so the next one finds it already
  // known.
  check();
  focused = false;
  check();
  EXPECT_THAT(notifier->Sent(), IsEmpty());
  EXPECT_EQ(badge->unseen(), 0);
}

TEST_F(InboxFixture, WithoutNotificationsTheBadgeStillCounts) {
  // The slot stays in the hooks but holds no notifier, which skips the sending and not the
  // counting.
  slot->Set(nullptr);
  prime();
  inbox = {Msg("1", "ann@example.com"), Msg("2", "bob@example.com")};
  check();
  EXPECT_THAT(notifier->Sent(), IsEmpty());
  EXPECT_THAT(dock->Calls(), ElementsAre("set:2"));
}

TEST_F(InboxFixture, AFailedNotificationIsLoggedAndStillCounted) {
  notifier->SetSendResult(Error::Failed("daemon gone"));
  prime();
  inbox = {Msg("1", "ann@example.com")};
  check();
  // The line goes through the log hook, and the badge is raised after the failed send.
  EXPECT_THAT(lines, ElementsAre("notification: daemon gone"));
  EXPECT_EQ(badge->unseen(), 1);
}

TEST_F(InboxFixture, AnUnreadablePageChangesNothing) {
  fetchError = Error::Failed("offline");
  prime({Msg("1", "ann@example.com")});
  // The check returned before the watch saw the page, so message 1 is not known yet.
  EXPECT_FALSE(watcher->watch().primed());
  fetchError.reset();
  check();  // this is the first look after all
  EXPECT_THAT(notifier->Sent(), IsEmpty());
  // A failed read is not logged either.
  EXPECT_THAT(lines, IsEmpty());
}

TEST_F(InboxFixture, AMessageThatLeavesThePageAndComesBackIsNewAgain) {
  MessageSummary m = Msg("1", "ann@example.com");
  prime({m});
  inbox = {};
  // The empty page replaces the known set, which forgets message 1.
  check();
  inbox = {m};
  check();
  // The first look only learned the message and the second saw an empty page, so the one
  // notification comes from the third.
  EXPECT_EQ(notifier->Sent().size(), 1u);
}

TEST_F(InboxFixture, NothingRunsAfterTheSessionIsCancelled) {
  prime();
  inbox = {Msg("1", "ann@example.com")};
  watcher->watchInbox();
  session.Cancel();
  // Arming after the cancel must not leave a timer either; the next line expects none to fire.
  watcher->watchInbox();
  EXPECT_EQ(timers->FireAll(), 0u);
  watcher->checkInbox(session);  // a timer that slipped through still does nothing
  // The single fetch is the one made by prime.
  EXPECT_EQ(fetches, 1);
  EXPECT_THAT(notifier->Sent(), IsEmpty());
}

TEST_F(InboxFixture, ADestroyedWatcherLeavesNoTimerBehind) {
  watcher->watchInbox();
  watcher.reset();
  // The destructor drops the debounce, and the pending timer with it, so nothing is left to fire.
  EXPECT_EQ(timers->FireAll(), 0u);
  EXPECT_EQ(fetches, 0);
}

}  // namespace
}  // namespace zem::notify
