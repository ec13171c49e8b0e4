/*
 * Drives a Watcher from armed timer to notification and badge, with fakes recording both ends. A
 * call to schedule() arms a timer, the timer's check reads the list through the subject, the watch
 * state compares it with the previous look, and the fresh entries become one notification. The
 * first successful look just learns the list, so a test has to let one look pass before it can
 * expect news. Most cases fire timers by hand through Rig; the last test runs on a real scheduler
 * and reads over the session's client. Two table tests call the comparison and the sighting
 * functions directly, without a watcher.
 */
#include "notify/watcher.h"

#include <atomic>
#include <functional>
#include <mutex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/client/client_test_support.h"
#include "core/common/thread_scheduler.h"
#include "core/models/json.h"
#include "discussions/client_reads.h"
#include "discussions/discussion_subject.h"
#include "notify/mail_subject.h"
#include "platform/fake/fake_badge.h"
#include "platform/fake/fake_notifier.h"
#include "testsupport/manual_scheduler.h"
#include "testsupport/regex_matcher.h"

namespace zem::notify {
namespace {

using models::DiscussionSummary;
using models::MessageSummary;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The defaults give a notification body of just "Hello", since an empty snippet adds no second
// line. Mailbox is not set here, although the message carried by a notification is later expected
// to name INBOX.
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

models::DiscussionPerson Person(std::string email, std::string name = "") {
  // Braced initialisers are evaluated left to right, so the id is built from email before the next
  // initialiser moves it away. Swapping the two would read a moved-from string.
  return models::DiscussionPerson{"id-" + email, std::move(email), std::move(name)};
}

// The time comes first because it is what the tests vary: it becomes the version of the
// discussion's sighting, so a later time on the same discussion is news.
models::LatestComment Said(std::string at, models::DiscussionPerson who, std::string body = "A comment") {
  return models::LatestComment{std::move(body), std::move(at), std::move(who)};
}

// Without a latest comment the discussion yields no sighting at all, which is how the tests build
// a quiet one.
DiscussionSummary Disc(std::string id, std::string subject, bool unread,
                       std::optional<models::LatestComment> latest = std::nullopt) {
  DiscussionSummary d;
  d.ID = std::move(id);
  d.Subject = std::move(subject);
  d.Unread = unread;
  d.LatestComment = std::move(latest);
  return d;
}

// A read that returns the scripted lists one per look, the last one again once they run out.
template <class Item>
ListRead<Item> Reads(std::vector<std::vector<Item>> looks) {
  // The position is shared through a pointer, so copies of the read advance together, and the
  // lambda can count although its call operator is const.
  auto n = std::make_shared<size_t>(0);
  return [looks = std::move(looks), n](const Context&) -> Result<std::vector<Item>> {
    // The old count is used as the index and capped at the last list: two lists are served as 0,
    // 1, 1, 1. There must be at least one list, because size() - 1 wraps round on an empty vector.
    return looks[std::min((*n)++, looks.size() - 1)];
  };
}

// A session's watcher with a fake notifier and badge and timers that fire on demand.
struct Rig {
  Context session = Context().WithCancel();
  accounts::Account account{"acc-1", "me@example.com", "Me", "http://mail.test"};
  std::shared_ptr<testing::ManualScheduler> timers = std::make_shared<testing::ManualScheduler>();
  std::shared_ptr<platform::FakeNotifier> notifier = std::make_shared<platform::FakeNotifier>();
  std::shared_ptr<NotifierSlot> slot = std::make_shared<NotifierSlot>();
  std::shared_ptr<platform::FakeBadge> dock = std::make_shared<platform::FakeBadge>();
  std::shared_ptr<DockBadge> badge = std::make_shared<DockBadge>(dock);
  std::vector<std::string> lines;
  bool focused = false;
  bool several = false;
  // Declared last and so destroyed first, while the flags, lines and timers that its hooks use
  // still exist.
  std::unique_ptr<Watcher> watcher;

  // Notifications are on from the start; a test turns them off by putting null into the slot,
  // which the watcher shares.
  Rig() { slot->Set(notifier); }

  // Separate from the constructor because a subject may need this rig's badge first. The hooks
  // capture this and read the flags when called, so a test can change focused or several between
  // checks, but the Rig must stay where it is. The own address is in mixed case to show that
  // letter case is ignored, and the delay keeps its default of 1500 ms.
  void watch(WatchSubject subject) {
    WatcherHooks hooks;
    hooks.ownAddress = [] { return std::string("Me@Example.com"); };
    hooks.windowFocused = [this] { return focused; };
    hooks.severalAccounts = [this] { return several; };
    hooks.notifier = slot;
    hooks.log = [this](std::string_view l) { lines.emplace_back(l); };
    hooks.scheduler = timers;
    watcher = std::make_unique<Watcher>(session, account, std::move(subject), hooks);
  }

  // One settled burst: arm and let the timer fire.
  void check() {
    watcher->schedule();
    timers->FireAll();
  }
};

// The behaviour every subject shares, on the mail subject since it is the one with a badge.
struct WatcherTest : ::testing::Test, Rig {
  // These fields are destroyed before the Rig base, which still holds the watcher whose read
  // refers to them. A scheduler that fired on its own could call the read after they are gone; the
  // manual one waits for FireAll.
  std::mutex mu;
  std::vector<MessageSummary> inbox;
  std::optional<Error> fetchError;
  int fetches = 0;

  WatcherTest() {
    watch(MailSubject(
        [this](const Context&) -> Result<std::vector<MessageSummary>> {
          std::lock_guard lk(mu);
          ++fetches;
          // An error stands for a look that failed, which is different from an empty inbox: the
          // empty list is learned, the error is not.
          if (fetchError) return *fetchError;
          return inbox;
        },
        badge));
  }

  // The first look of the session, which only learns the list.
  void prime(std::vector<MessageSummary> page = {}) {
    // Even an empty page counts as a look. After prime() with no arguments, whatever enters the
    // inbox next is news.
    inbox = std::move(page);
    check();
  }
};

TEST_F(WatcherTest, ABurstOfEventsLeadsToOneReadAfterTheDelay) {
  for (int i = 0; i < 10; ++i) watcher->schedule();
  EXPECT_EQ(fetches, 0);
  // One pending entry after ten calls shows that a burst shares a single timer rather than queuing
  // ten.
  EXPECT_EQ(timers->PendingDelays(), std::vector<absl::Duration>{absl::Milliseconds(1500)});
  timers->FireAll();
  EXPECT_EQ(fetches, 1);
}

TEST_F(WatcherTest, TheFirstLookAnnouncesNothing) {
  prime({Msg("1", "Ann Lee <ann@example.com>"), Msg("2", "bob@example.com")});
  EXPECT_TRUE(watcher->state().primed());
  EXPECT_THAT(notifier->Sent(), IsEmpty());
  // The badge is left alone too: not even a zero is written for the learned list.
  EXPECT_THAT(dock->Calls(), IsEmpty());
}

TEST_F(WatcherTest, NewsIsAnnouncedOnceWithWhatItIs) {
  prime({Msg("1", "old@example.com")});
  // The new message goes in front of the known one, so the known one changes position; entries are
  // matched by key, not by index.
  inbox.insert(inbox.begin(), Msg("2", "Ann Lee <ann@example.com>", "Lunch?", "  Noon at the usual place  "));
  check();
  check();  // the same list again: nothing new

  auto sent = notifier->Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].title, "Ann Lee");
  EXPECT_EQ(sent[0].subtitle, "");
  // The snippet loses its trailing spaces, while its leading ones, now in the middle of the joined
  // text, stay.
  EXPECT_EQ(sent[0].body, "Lunch?\n  Noon at the usual place");
  EXPECT_EQ(sent[0].thread_id, "acc-1");
  EXPECT_EQ(sent[0].data.at("account"), "acc-1");
  // The form of a version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a or b.
  // The digits differ on each run, so just the shape can be tested.
  EXPECT_THAT(sent[0].id, testsupport::FullyMatches(
                              "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  // The notification carries the whole message as JSON, so it has to be decoded before its fields
  // can be compared.
  auto carried = models::Decode<MessageSummary>(sent[0].data.at("message"));
  ASSERT_TRUE(carried.ok());
  EXPECT_EQ(carried->ID, "2");
  EXPECT_EQ(carried->Mailbox, "INBOX");
  // Three looks lead to one badge call: learning the list and seeing it again do not touch the
  // badge.
  EXPECT_THAT(dock->Calls(), ElementsAre("set:1"));
}

// News seen while the window has the focus is still recorded as known. That is why the second
// check, without the focus, finds nothing fresh and neither notifies nor counts.
TEST_F(WatcherTest, NewsWhileFocusedIsNeverAnnounced) {
  prime();
  focused = true;
  inbox = {Msg("1", "ann@example.com")};
  check();
  focused = false;
  check();
  EXPECT_THAT(notifier->Sent(), IsEmpty());
  EXPECT_EQ(badge->unseen(), 0);
}

TEST_F(WatcherTest, WithoutNotificationsTheBadgeStillCountsAndTheListIsKept) {
  // The slot is emptied after the watcher was built, so this also shows that the notifier is
  // looked up at check time and not kept from construction.
  slot->Set(nullptr);
  prime();
  inbox = {Msg("1", "ann@example.com"), Msg("2", "bob@example.com")};
  check();
  EXPECT_THAT(dock->Calls(), ElementsAre("set:2"));
  slot->Set(notifier);
  check();  // already recorded: not announced late
  EXPECT_THAT(notifier->Sent(), IsEmpty());
}

TEST_F(WatcherTest, AFailedNotificationIsLoggedAndStillCounted) {
  // The fake records a notification before it returns the scripted failure, so the failure has to
  // be observed through the log line and the badge.
  notifier->SetSendResult(Error::Failed("daemon gone"));
  prime();
  inbox = {Msg("1", "ann@example.com")};
  check();
  EXPECT_THAT(lines, ElementsAre("notification: daemon gone"));
  EXPECT_EQ(badge->unseen(), 1);
}

// A failed read must not prime the state. If it did, the message already in the inbox would be
// announced as news by the next successful look. The failure also leaves no log line.
TEST_F(WatcherTest, AnUnreadableListChangesNothing) {
  fetchError = Error::Failed("offline");
  prime({Msg("1", "ann@example.com")});
  EXPECT_FALSE(watcher->state().primed());
  fetchError.reset();
  check();  // this is the first look after all
  EXPECT_THAT(notifier->Sent(), IsEmpty());
  EXPECT_THAT(lines, IsEmpty());
}

TEST_F(WatcherTest, NothingRunsAfterTheSessionIsCancelled) {
  prime();
  inbox = {Msg("1", "ann@example.com")};
  watcher->schedule();
  session.Cancel();
  watcher->schedule();
  // FireAll reports how many timers ran. Zero covers both the timer armed before the cancel and
  // the schedule() call made after it.
  EXPECT_EQ(timers->FireAll(), 0u);
  watcher->check(session);  // a timer that slipped through still does nothing
  // The one read is from prime(); the cancelled timer and the direct check add none.
  EXPECT_EQ(fetches, 1);
  EXPECT_THAT(notifier->Sent(), IsEmpty());
}

TEST_F(WatcherTest, ADestroyedWatcherLeavesNoTimerBehind) {
  watcher->schedule();
  watcher.reset();
  // Destroying the watcher withdraws its pending timer, so no callback is left that would refer to
  // the dead object.
  EXPECT_EQ(timers->FireAll(), 0u);
  EXPECT_EQ(fetches, 0);
}

// What counts as news, whatever the subject: the watch state's comparison of one look with the last.
TEST(WatchStateTest, WhatCountsAsNews) {
  // The fields are key, version, unread and the address of whoever wrote the entry. The first
  // three sightings repeat the key as version, as messages do; the t1 and t2 ones keep the key and
  // change the version, as a discussion does with a new comment.
  const Sighting ann{"a", "a", true, "ann@example.com"};
  const Sighting bob{"b", "b", true, "bob@example.com"};
  const Sighting cat{"c", "c", true, "cat@example.com"};
  const Sighting annRead{"a", "a", false, "ann@example.com"};
  const Sighting annMine{"a", "a", true, "ME@example.COM"};
  const Sighting annT1{"a", "t1", true, "ann@example.com"};
  const Sighting annT2{"a", "t2", true, "ann@example.com"};
  const Sighting annT2Read{"a", "t2", false, "ann@example.com"};
  const Sighting annUndated{"a", "", true, "ann@example.com"};
  struct Case {
    const char* name;
    std::vector<std::vector<Sighting>> looks;
    std::vector<std::string> news;  // of the last look
  };
  // The state remembers the versions of the previous look. With {annT1}, {annT2Read}, {annT2} the
  // second look records t2 though it is read, so the third finds t2 unchanged and stays silent.
  // With {ann}, {}, {ann} the empty look drops the key, so its return is news. An absent key
  // compares as an empty version, which is why annUndated is not fresh.
  const Case cases[] = {
      {"the first look only learns", {{ann, bob}}, {}},
      {"a new entry", {{}, {ann}}, {"a"}},
      {"the same list again", {{}, {ann}, {ann}}, {}},
      {"a new version of a known entry", {{annT1}, {annT2}}, {"a"}},
      {"a known version", {{annT1}, {annT1}}, {}},
      {"a new entry whose version is empty, as it was when absent", {{}, {annUndated}}, {}},
      {"a read entry", {{}, {annRead}}, {}},
      {"a read entry is remembered though not announced", {{annT1}, {annT2Read}, {annT2}}, {}},
      {"an own entry, letter case ignored", {{}, {annMine}}, {}},
      {"an entry that leaves and comes back", {{ann}, {}, {ann}}, {"a"}},
      {"several, from the list's last entry to its first", {{}, {ann, bob, cat}}, {"c", "b", "a"}},
  };
  for (const Case& c : cases) {
    WatchState state;
    std::vector<size_t> fresh;
    // Each call compares and then replaces what is remembered, so the looks must be passed in
    // order. Assigning the result keeps just the news of the last one.
    for (const auto& look : c.looks) fresh = state.fresh(look, "me@example.com");
    std::vector<std::string> keys;
    // The result holds indices into the look that was passed, not keys, so it must be resolved
    // against that same look.
    for (size_t i : fresh) keys.push_back(c.looks.back().at(i).key);
    EXPECT_EQ(keys, c.news) << c.name;
    EXPECT_TRUE(state.primed()) << c.name;
  }
}

// How each subject reduces its entries to what the watch state compares.
TEST(WatchSubjectTest, EachSubjectSightsItsEntries) {
  struct Case {
    const char* name;
    std::optional<Sighting> got;
    std::optional<Sighting> want;
  };
  // The address is taken out of the From text without name or angle brackets, and its letter case
  // is kept; ignoring case is left to the watch state. Of the message flags here, \Seen alone
  // makes an entry read.
  const Case cases[] = {
      {"an unread message, by its sender's address", MailSighting(Msg("m1", "Ann Lee <Ann@Example.com>")),
       Sighting{"m1", "m1", true, "Ann@Example.com"}},
      {"a seen message", MailSighting(Msg("m2", "bob@example.com", "Hi", "", {"\\Seen"})),
       Sighting{"m2", "m2", false, "bob@example.com"}},
      {"a flagged message stays unread",
       MailSighting(Msg("m3", "<cat@example.com>", "Hi", "", {"\\Flagged"})),
       Sighting{"m3", "m3", true, "cat@example.com"}},
      {"a discussion, by its latest comment",
       discussions::DiscussionSighting(
           Disc("d1", "Budget", true, Said("t2", Person("ann@example.com", "Ann")))),
       Sighting{"d1", "t2", true, "ann@example.com"}},
      {"a read discussion",
       discussions::DiscussionSighting(Disc("d2", "B", false, Said("t1", Person("b@x.test")))),
       Sighting{"d2", "t1", false, "b@x.test"}},
      {"a discussion without comments is not sighted",
       discussions::DiscussionSighting(Disc("d3", "Quiet", true)), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

// Each subject's news, from a primed watcher to the one notification and the badge.
TEST(WatchSubjectTest, EachSubjectAnnouncesItsNewsOnce) {
  using NewsSubject = std::function<WatchSubject(std::shared_ptr<DockBadge>)>;
  // Returns a factory instead of a subject because the badge belongs to a Rig that is created
  // later, one for each case. The lists are captured by copy, since the parameters are gone by the
  // time the factory runs.
  auto mail = [](std::vector<MessageSummary> before, std::vector<MessageSummary> after) -> NewsSubject {
    return [=](std::shared_ptr<DockBadge> badge) {
      return MailSubject(Reads<MessageSummary>({before, after}), badge);
    };
  };
  auto comments = [](std::vector<DiscussionSummary> before,
                     std::vector<DiscussionSummary> after) -> NewsSubject {
    // The badge is ignored: discussions do not count on it, so their cases expect no dock calls.
    return [=](std::shared_ptr<DockBadge>) {
      return discussions::DiscussionSubject(Reads<DiscussionSummary>({before, after}));
    };
  };
  struct Case {
    const char* name;
    NewsSubject subject;
    bool several;
    std::string title;
    std::string body;
    platform::NotificationData data;  // "message" is checked for presence only
    std::vector<std::string> dock;
  };
  // Filtering comes before wording. Of the three messages in the mixed mail case, the seen one and
  // the own one drop out, so the remaining one gets the single form and a badge of 1. Several
  // entries give a count as title and first names as body, each name once: two Anns with different
  // addresses still read "Ann, Bob". Such a group carries the account alone, as there is no single
  // message or discussion to open. An empty discussion subject gets no placeholder, unlike a
  // message.
  const Case cases[] = {
      {"a message without a subject",
       mail({}, {Msg("a", "Ann Lee <ann@example.com>", "", "")}),
       false,
       "Ann Lee",
       "(no subject)",
       {{"account", "acc-1"}, {"message", ""}},
       {"set:1"}},
      {"a message from a bare address",
       mail({}, {Msg("b", "<bob@example.com>", "", "Body text")}),
       false,
       "bob@example.com",
       "(no subject)\nBody text",
       {{"account", "acc-1"}, {"message", ""}},
       {"set:1"}},
      {"a message with a subject only",
       mail({}, {Msg("c", "carol@example.com", "Plan", "")}),
       false,
       "carol@example.com",
       "Plan",
       {{"account", "acc-1"}, {"message", ""}},
       {"set:1"}},
      {"read and own mail among the news",
       mail({}, {Msg("1", "ann@example.com", "Read", "", {"\\Seen"}), Msg("2", "Me <ME@example.COM>", "Mine"),
                 Msg("3", "ann@example.com", "Starred", "", {"\\Flagged"})}),
       false,
       "ann@example.com",
       "Starred",
       {{"account", "acc-1"}, {"message", ""}},
       {"set:1"}},
      {"several messages name each sender once",
       mail({}, {Msg("1", "Ann Lee <ann@example.com>"), Msg("2", "Ann Lee <ann2@example.com>"),
                 Msg("3", "Bob Stone <bob@example.com>")}),
       false,
       "3 new messages",
       "Ann, Bob",
       {{"account", "acc-1"}},
       {"set:3"}},
      {"a message with several accounts",
       mail({}, {Msg("1", "Ann Lee <ann@example.com>")}),
       true,
       "Ann Lee \u00b7 me@example.com",
       "Hello",
       {{"account", "acc-1"}, {"message", ""}},
       {"set:1"}},
      {"a colleague's comment",
       comments(
           {Disc("d1", "Budget", true, Said("t1", Person("ann@example.com", "Ann Lee")))},
           {Disc("d1", "Budget", true, Said("t2", Person("ann@example.com", "  Ann Lee "), "Looks good  "))}),
       false,
       "Ann Lee",
       "Budget\nLooks good",
       {{"account", "acc-1"}, {"discussion", "d1"}},
       {}},
      {"a first comment on a quiet discussion",
       comments({Disc("d1", "Quiet", true)},
                {Disc("d1", "Quiet", true, Said("t1", Person("ann@example.com", "Ann Lee"), "First!"))}),
       false,
       "Ann Lee",
       "Quiet\nFirst!",
       {{"account", "acc-1"}, {"discussion", "d1"}},
       {}},
      {"read and own comments among the news",
       comments({Disc("d1", "A", true, Said("t1", Person("ann@example.com"))),
                 Disc("d2", "B", true, Said("t1", Person("bob@example.com")))},
                {Disc("d1", "A", false, Said("t2", Person("ann@example.com"))),
                 Disc("d2", "B", true, Said("t2", Person("Me@Example.COM"))),
                 Disc("d3", "C", true, Said("t1", Person("cat@example.com", "Cat")))}),
       false,
       "Cat",
       "C\nA comment",
       {{"account", "acc-1"}, {"discussion", "d3"}},
       {}},
      {"several comments name each author once",
       comments({}, {Disc("d1", "A", true, Said("t1", Person("ann@example.com", "Ann Lee"))),
                     Disc("d2", "B", true, Said("t1", Person("bob@example.com", "Bob Stone"))),
                     Disc("d3", "C", true, Said("t1", Person("ann@example.com", "Ann Lee")))}),
       false,
       "3 new comments",
       "Ann, Bob",
       {{"account", "acc-1"}},
       {}},
      {"a blank author with several accounts, an empty subject kept",
       comments({}, {Disc("d1", "", true, Said("t1", Person("ann@example.com", "   ")))}),
       true,
       "ann@example.com \u00b7 me@example.com",
       "A comment",
       {{"account", "acc-1"}, {"discussion", "d1"}},
       {}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.several = c.several;
    rig.watch(c.subject(rig.badge));
    // The scripted read serves before, after and after again over the three checks, so exactly one
    // notification is due.
    rig.check();  // the first look learns
    rig.check();
    rig.check();  // the same news again
    auto sent = rig.notifier->Sent();
    // The assertion has to stop the test here, because the next lines index sent[0].
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0].title, c.title) << c.name;
    EXPECT_EQ(sent[0].body, c.body) << c.name;
    EXPECT_EQ(sent[0].thread_id, "acc-1") << c.name;
    platform::NotificationData data = sent[0].data;
    // The JSON text is blanked only when both sides have the key, so a missing or unexpected
    // "message" still makes the comparison fail.
    if (data.contains("message") && c.data.contains("message")) data["message"] = "";
    EXPECT_EQ(data, c.data) << c.name;
    EXPECT_EQ(rig.dock->Calls(), c.dock) << c.name;
  }
}

// The whole road on real timers for each subject: a settled burst reads the list over the session's
// client, and the news is announced once.
TEST(WatchSubjectTest, OnRealTimersEachSubjectAnnouncesItsNewsOnce) {
  struct Case {
    const char* name;
    const char* path;
    // The answer to the n-th read; the first one is learned, every later one holds the same news.
    std::function<std::string(int n)> answer;
    std::function<WatchSubject(std::shared_ptr<client::Client>, std::shared_ptr<DockBadge>)> subject;
    std::string title;
    std::string body;
    std::optional<std::string> shown;
  };
  const Case cases[] = {
      {"mail", "/api/mailboxes/INBOX/messages",
       [](int n) -> std::string {
         // The first read learns an empty inbox, which makes m1 news on the second.
         if (n == 0) return R"({"messages":[]})";
         return R"({"messages":[{"id":"m1","uid":1,"from":"Ann Lee <ann@example.com>","subject":"Hi","flags":[]}]})";
       },
       [](std::shared_ptr<client::Client> c, std::shared_ptr<DockBadge> badge) {
         return MailSubject(InboxFetchFor(std::move(c)), std::move(badge));
       },
       "Ann Lee", "Hi", "1"},
      {"discussion comments", "/api/discussions",
       [](int n) -> std::string {
         // The discussion is in both answers and just its times move on by five minutes, so this
         // news is a new version of a known key and not a new key.
         std::string stamp = n == 0 ? "2026-03-02T09:00:00Z" : "2026-03-02T09:05:00Z";
         // The raw strings break off right after an opening quote, so that stamp lands inside a
         // JSON string. Their line breaks fall between tokens, where JSON allows white space.
         return R"({"discussions":[{"id":"d1","subject":"Budget","is_owner":false,
           "owner":{"id":"u","email":"ann@example.com"},"in_inbox":true,"unread":true,"comment_count":2,
           "last_comment_at":")" +
                stamp + R"(","latest_comment":{"body":"Agreed","created_at":")" + stamp +
                R"(","author":{"id":"u","email":"ann@example.com","display_name":"Ann Lee"}}}]})";
       },
       [](std::shared_ptr<client::Client> c, std::shared_ptr<DockBadge>) {
         return discussions::DiscussionSubject(discussions::DiscussionFetchFor(std::move(c)));
       },
       "Ann Lee", "Budget\nAgreed", std::nullopt},
  };
  for (const Case& c : cases) {
    testing::ClientFixture f;
    std::atomic<int> reads{0};
    f.server.on("GET", c.path, [&](const testing::RecordedRequest&) {
      // The old value is passed on, so the first request gets answer 0.
      return testing::Reply::Json(200, c.answer(reads++));
    });
    std::shared_ptr<client::Client> client = std::move(f.client);
    auto notifier = std::make_shared<platform::FakeNotifier>();
    auto slot = std::make_shared<NotifierSlot>();
    slot->Set(notifier);
    auto dock = std::make_shared<platform::FakeBadge>();
    auto scheduler = std::make_shared<ThreadScheduler>();
    Context session = Context().WithCancel();

    WatcherHooks hooks;
    // The hooks for focus and for several accounts stay empty, which means no window and one
    // account: news is announced and the title has no address added.
    hooks.ownAddress = [] { return std::string("me@example.com"); };
    hooks.notifier = slot;
    hooks.scheduler = scheduler;
    // Shortened from 1500 ms so that three settled looks take little time.
    hooks.delay = absl::Milliseconds(5);
    Watcher watcher(session, {"acc-1", "me@example.com", "", f.server.url()},
                    c.subject(client, std::make_shared<DockBadge>(dock)), hooks);

    watcher.schedule();
    // Each wait lets one look take effect before the next schedule(). Two calls within the delay
    // would share one read, and the learning look and the news look could not be told apart.
    ASSERT_TRUE(testing::Eventually([&] { return watcher.state().primed(); })) << c.name;
    watcher.schedule();
    ASSERT_TRUE(testing::Eventually([&] { return !notifier->Sent().empty(); })) << c.name;
    watcher.schedule();
    ASSERT_TRUE(testing::Eventually([&] { return reads.load() >= 3; })) << c.name;
    session.Cancel();
    scheduler.reset();  // joins: every check has ended

    auto sent = notifier->Sent();
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0].title, c.title) << c.name;
    EXPECT_EQ(sent[0].body, c.body) << c.name;
    EXPECT_EQ(dock->Shown(), c.shown) << c.name;
  }
}

}  // namespace
}  // namespace zem::notify
