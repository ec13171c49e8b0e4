/*
 * Exercises the account life cycle through the service: signing in with and without a code,
 * switching, signing out, starting up, and losing a session on the server's side. The tests call
 * svc_ and then compare what it reports with the events recorded by the shell and the entries in
 * the fake secret store. Several replace svc_ with a fresh service to imitate a restart over the
 * same stored accounts. Work that runs on tasks is awaited with eventually(), since its result is
 * not there when the call returns.
 */
#include <filesystem>
#include <fstream>
#include <future>
#include <tuple>

#include <gmock/gmock.h>

#include "core/accounts/credentials.h"
#include "core/accounts/keyring_store.h"
#include "core/client/api_error.h"
#include "mailservice/service_fixture.h"
#include "mailservice/sessions.h"
#include "testsupport/test_env.h"
#include "zem/build_settings.h"

namespace zem::mailservice::testing {
namespace {

using ::testing::ElementsAre;

// The error a request returns. The announcement raised by the event differs: it names the
// account's address.
const std::string kSignedOut = "Your session has ended. Sign in again.";

// Returns e-mail addresses, not account IDs, in the order of the state's list, so ElementsAre
// checks the order as well.
std::vector<std::string> ids(const AppState& state) {
  std::vector<std::string> out;
  for (const auto& a : state.Accounts) out.push_back(a.Email);
  return out;
}

// A failed read and a missing entry both give an empty result, so a test can only tell that no
// credentials were obtained.
std::optional<accounts::Credentials> storedCredentials(zem::testing::FakeSecretBackend& secrets,
                                                       const std::string& id) {
  auto raw = secrets.Get(accounts::kCredentialService, id);
  if (!raw.ok() || !*raw) return std::nullopt;
  return accounts::DecodeCredentials(**raw);
}

using SessionsTest = ServiceTest;

TEST_F(SessionsTest, SignInWithoutCodeStoresTheAccountOpensItAndAnnouncesIt) {
  addUser("ann");
  ASSERT_FALSE(std::filesystem::exists(dir_ + "/data"));
  // Spaces around the address are trimmed; the server address is stored without them and its slashes.
  auto challenge = svc_->SignIn(ctx_, "  " + serverURL() + "//  ", "  ann@zem.example ", "pw-ann");
  ASSERT_TRUE(challenge.ok()) << challenge.error().text();
  // An empty challenge means the sign-in is complete and no code is awaited.
  EXPECT_EQ(*challenge, "");

  AppState state = svc_->State();
  ASSERT_TRUE(state.Current.has_value());
  EXPECT_EQ(state.Current->Email, "ann@zem.example");
  EXPECT_EQ(state.Current->ServerURL, serverURL());
  EXPECT_THAT(ids(state), ElementsAre("ann@zem.example"));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/data/accounts.json"));
  EXPECT_TRUE(storedCredentials(*secrets_, state.Current->ID).has_value());
  // Exactly one event: opening the session raises none by itself, and signedIn() announces once
  // after it.
  ASSERT_EQ(shell_->Events().size(), 1u);
  EXPECT_EQ(shell_->Events()[0].name, "accounts:changed");
  EXPECT_EQ(shell_->Events()[0].payload, "");

  // A real request shows that the opened session can use the stored tokens.
  auto meta = svc_->Meta(ctx_);
  ASSERT_TRUE(meta.ok()) << meta.error().text();
  EXPECT_EQ(meta->User.Email, "ann@zem.example");
}

// The address is trimmed but the password goes to the server as typed, so \" pw-ann \" does not
// match \"pw-ann\".
TEST_F(SessionsTest, APasswordKeepsItsSpaces) {
  addUser("ann");
  auto r = svc_->SignIn(ctx_, serverURL(), "ann@zem.example", " pw-ann ");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "That address and password don\u2019t match.");
  EXPECT_FALSE(svc_->State().Current.has_value());
}

TEST_F(SessionsTest, SignInWithCodeWaitsForTheCodeThenSignsIn) {
  auto user = addUser("bob", /*totp=*/true);
  ASSERT_FALSE(user.backup_codes.empty());
  auto challenge = svc_->SignIn(ctx_, serverURL(), "bob@zem.example", "pw-bob");
  ASSERT_TRUE(challenge.ok()) << challenge.error().text();
  EXPECT_NE(*challenge, "");
  // Until the code is verified nothing may be left behind: no session, no event and no stored
  // secret.
  EXPECT_FALSE(svc_->State().Current.has_value());
  EXPECT_TRUE(shell_->Events().empty());
  EXPECT_TRUE(secrets_->Entries().empty());

  // The server address is given again, here with a trailing slash, because the service keeps
  // nothing between the two calls. The spaces around the code are trimmed.
  Status verified = svc_->VerifyCode(ctx_, serverURL() + "/", *challenge, "  " + user.backup_codes[0] + " ");
  ASSERT_TRUE(verified.ok()) << verified.error().text();
  auto state = svc_->State();
  ASSERT_TRUE(state.Current.has_value());
  EXPECT_EQ(state.Current->Email, "bob@zem.example");
  EXPECT_THAT(eventNames(), ElementsAre("accounts:changed"));
}

TEST_F(SessionsTest, ServerAddressesMustBeLowerCaseWebURLs) {
  addUser("ann");
  // Covers a scheme in capitals, one with a single capital, no scheme at all, a scheme that is not
  // for the web, and empty text.
  for (std::string server :
       {"HTTP://127.0.0.1", "Https://x.example", "127.0.0.1:8025", "ftp://x.example", ""}) {
    auto r = svc_->SignIn(ctx_, server, "ann@zem.example", "pw-ann");
    ASSERT_FALSE(r.ok()) << server;
    EXPECT_EQ(r.error().text(), "That server address isn\u2019t a URL.") << server;
    // The challenge is made up, which does no harm: the address is checked before any request is
    // made.
    Status v = svc_->VerifyCode(ctx_, server, "challenge", "123456");
    ASSERT_FALSE(v.ok()) << server;
    EXPECT_EQ(v.error().text(), "That server address isn\u2019t a URL.") << server;
  }
}

TEST_F(SessionsTest, SigningInAgainReplacesTheEntryAndMovesItToTheEnd) {
  std::string ann = signUp("ann");
  signUp("bob");
  auto again = svc_->SignIn(ctx_, serverURL(), "ann@zem.example", "pw-ann");
  ASSERT_TRUE(again.ok());
  auto state = svc_->State();
  // The list was ann, bob; the second sign-in takes ann out of first place and puts her last.
  EXPECT_THAT(ids(state), ElementsAre("bob@zem.example", "ann@zem.example"));
  // The ID comes from the server's user, so signing in again yields the same one.
  EXPECT_EQ(state.Current->ID, ann);
}

TEST_F(SessionsTest, SwitchingRebuildsTheSessionAndRefusesUnknownAccounts) {
  std::string ann = signUp("ann");
  std::string bob = signUp("bob");
  ASSERT_EQ(svc_->State().Current->ID, bob);
  // Holding the session keeps it alive after the switch, so its context can still be examined.
  auto before = svc_->sessions().current();
  ASSERT_TRUE(before.ok());

  ASSERT_TRUE(svc_->SwitchAccount(ann).ok());
  EXPECT_EQ(svc_->State().Current->ID, ann);
  auto meta = svc_->Meta(ctx_);
  ASSERT_TRUE(meta.ok());
  EXPECT_EQ(meta->User.Email, "ann@zem.example");
  EXPECT_TRUE((*before)->ctx.Done()) << "the replaced session keeps running";

  // Switching to the current account still makes a new session.
  auto annSession = svc_->sessions().current();
  ASSERT_TRUE(svc_->SwitchAccount(ann).ok());
  // The comparison by address is sound because annSession still holds the old object, so the new
  // one cannot occupy the same memory.
  EXPECT_NE(svc_->sessions().current()->get(), annSession->get());
  // Two sign-ups and two switches, one announcement each.
  EXPECT_EQ(eventNames().size(), 4u);

  Status unknown = svc_->SwitchAccount("no-such-id");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().text(), "That account isn\u2019t signed in on this computer.");
  // The unknown ID is refused before the registry, the session or the interface is touched, so the
  // count stays at four.
  EXPECT_EQ(eventNames().size(), 4u);
}

TEST_F(SessionsTest, SigningOutRevokesOnTheServerAndMovesToTheFirstRemainingAccount) {
  std::string a = signUp("ann");
  std::string b = signUp("bob");
  std::string c = signUp("cat");
  ASSERT_TRUE(svc_->SwitchAccount(a).ok());
  // Copied before signing out, which deletes the entry; the refresh token is needed below to ask
  // the server about it.
  auto creds = storedCredentials(*secrets_, a);
  ASSERT_TRUE(creds.has_value());

  svc_->SignOut(ctx_, a);
  auto state = svc_->State();
  EXPECT_THAT(ids(state), ElementsAre("bob@zem.example", "cat@zem.example"));
  ASSERT_TRUE(state.Current.has_value());
  // The list without ann is bob, cat, so bob, the first one left, is opened.
  EXPECT_EQ(state.Current->ID, b);
  EXPECT_FALSE(storedCredentials(*secrets_, a).has_value());
  EXPECT_EQ(shell_->Events().back().name, "accounts:changed");
  EXPECT_EQ(shell_->Events().back().payload, "");

  // The revoked refresh token no longer renews.
  client::Client probe(serverURL(), std::make_shared<accounts::MemoryCredentialStore>(), http_);
  EXPECT_FALSE(probe.refresh(creds->RefreshToken).ok());

  // Signing out another account leaves the open session alone.
  auto open = svc_->sessions().current();
  // cat is in the registry but has no open session, so forget() removes the entry without stopping
  // or opening anything.
  svc_->SignOut(ctx_, c);
  EXPECT_EQ(svc_->sessions().current()->get(), open->get());
  EXPECT_FALSE((*open)->ctx.Done());

  svc_->SignOut(ctx_, b);
  state = svc_->State();
  EXPECT_TRUE(state.Accounts.empty());
  EXPECT_FALSE(state.Current.has_value());

  // An ID that is not in the registry makes SignOut return at once, so no event is added.
  size_t events = shell_->Events().size();
  svc_->SignOut(ctx_, "not-here");
  EXPECT_EQ(shell_->Events().size(), events);
}

TEST_F(SessionsTest, StartUpOpensTheCurrentAccountBeforeAnyCall) {
  std::string ann = signUp("ann");
  signUp("bob");
  ASSERT_TRUE(svc_->SwitchAccount(ann).ok());
  // Stands for a restart: the new service has the stored accounts but no session until
  // ServiceStartup runs.
  svc_ = makeService();
  EXPECT_FALSE(svc_->sessions().current().ok());
  svc_->ServiceStartup(ctx_);
  auto state = svc_->State();
  ASSERT_TRUE(state.Current.has_value());
  EXPECT_EQ(state.Current->ID, ann);
  auto page = svc_->List(ctx_, Source{"inbox"}, 0, 50);
  EXPECT_TRUE(page.ok()) << page.error().text();

  // Shutting down stops the session but keeps the account and its tokens.
  auto session = svc_->sessions().current();
  svc_->ServiceShutdown();
  // The session was fetched before the shutdown, because close() lets go of the service's own
  // reference.
  EXPECT_TRUE((*session)->ctx.Done());
  EXPECT_EQ(svc_->State().Accounts.size(), 2u);
  EXPECT_TRUE(storedCredentials(*secrets_, ann).has_value());
}

// The window waits for the service's start, so a keyring that does not answer must not hold it up: the
// tokens are read at the session's first request, not when it opens.
TEST_F(SessionsTest, StartUpDoesNotWaitForTheKeyring) {
  std::string ann = signUp("ann");
  svc_ = makeService();
  // From here until Release() a read of the secret store blocks, as an unanswered keyring prompt
  // would.
  secrets_->Hold();
  auto started = std::async(std::launch::async, [this] { svc_->ServiceStartup(ctx_); });
  // Generous: a start that waits for the keyring never returns while it is held.
  const bool returned = started.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  const bool current = svc_->State().Current.has_value();
  secrets_->Release();
  started.wait();
  EXPECT_TRUE(returned) << "the start waited for the keyring";
  EXPECT_TRUE(current);
  auto page = svc_->List(ctx_, Source{"inbox"}, 0, 50);
  EXPECT_TRUE(page.ok()) << page.error().text();
}

TEST_F(SessionsTest, ASessionTheServerEndedForgetsTheAccountAndSaysWhy) {
  std::string ann = signUp("ann");
  std::string bob = signUp("bob");
  svc_ = makeService();
  // Tokens deleted by hand while the program was closed.
  ASSERT_TRUE(secrets_->Delete(accounts::kCredentialService, bob).ok());
  svc_->ServiceStartup(ctx_);
  ASSERT_EQ(svc_->State().Current->ID, bob);

  // This request needs the tokens, finds none and fails as signed out; the same discovery makes
  // the client call the handler that forgets bob.
  auto page = svc_->List(ctx_, Source{"inbox"}, 0, 50);
  ASSERT_FALSE(page.ok());
  EXPECT_EQ(page.error().text(), kSignedOut);
  // The forgetting runs on a task of its own; the announcement is its last step.
  auto told = [&] {
    for (const auto& e : shell_->Events()) {
      if (e.name == "accounts:changed" &&
          e.payload == "Your session for bob@zem.example has ended. Sign in again.")
        return true;
    }
    return false;
  };
  // Because the announcement comes after the removal and the opening of ann's session, the state
  // read below is already settled.
  ASSERT_TRUE(eventually(told));
  auto state = svc_->State();
  EXPECT_THAT(ids(state), ElementsAre("ann@zem.example"));
  ASSERT_TRUE(state.Current.has_value());
  EXPECT_EQ(state.Current->ID, ann);
  EXPECT_FALSE(storedCredentials(*secrets_, bob).has_value());

  // Told once, though the page's next request finds the account gone too.
  std::ignore = svc_->List(ctx_, Source{"inbox"}, 0, 50);
  // Counts the matches instead of looking for one, so a repeated announcement would fail the test.
  int times = 0;
  for (const auto& e : shell_->Events())
    times += e.name == "accounts:changed" &&
             e.payload == "Your session for bob@zem.example has ended. Sign in again.";
  EXPECT_EQ(times, 1);
}

TEST_F(SessionsTest, WithoutAnAccountServerOperationsFailAndPureOnesAnswer) {
  // Each call is wrapped in a function that returns only its error, so operations with different
  // result types fit in one table.
  const std::vector<std::pair<std::string, std::function<Error()>>> calls = {
      {"Meta", [&] { return svc_->Meta(ctx_).error(); }},
      {"List", [&] { return svc_->List(ctx_, Source{"inbox"}, 0, 50).error(); }},
      {"Thread", [&] { return svc_->Thread(ctx_, "INBOX", "x").error(); }},
      {"Message", [&] { return svc_->Message(ctx_, "INBOX", "1").error(); }},
      {"Move", [&] { return svc_->Move(ctx_, {"1"}, "Archive").error(); }},
      {"SetFlags", [&] { return svc_->SetFlags(ctx_, {"1"}, {"\\Seen"}, {}).error(); }},
      {"ApplyLabels", [&] { return svc_->ApplyLabels(ctx_, {"1"}, {"l-1"}, {}).error(); }},
      {"Remind", [&] { return svc_->Remind(ctx_, {"1"}, now_).error(); }},
      {"Reminders", [&] { return svc_->Reminders(ctx_).error(); }},
      {"CancelReminder", [&] { return svc_->CancelReminder(ctx_, "r-1").error(); }},
      {"Contacts", [&] { return svc_->Contacts(ctx_, "", 5).error(); }},
      {"Person", [&] { return svc_->Person(ctx_, "ann@zem.example").error(); }},
      {"Avatar", [&] { return svc_->Avatar(ctx_, "ann@zem.example").error(); }},
      {"Send", [&] { return svc_->Send(ctx_, Outgoing{}).error(); }},
      {"ScheduledSends", [&] { return svc_->ScheduledSends(ctx_).error(); }},
      {"CancelScheduledSend", [&] { return svc_->CancelScheduledSend(ctx_, "s-1").error(); }},
      {"Events", [&] { return svc_->Events(ctx_, now_, now_).error(); }},
      {"Event", [&] { return svc_->Event(ctx_, "e-1").error(); }},
      {"CreateEvent", [&] { return svc_->CreateEvent(ctx_, models::NewEvent{}).error(); }},
      {"UpdateEvent", [&] { return svc_->UpdateEvent(ctx_, "e-1", models::NewEvent{}).error(); }},
      {"DeleteEvent", [&] { return svc_->DeleteEvent(ctx_, "e-1").error(); }},
      {"Directory", [&] { return svc_->Directory(ctx_).error(); }},
      {"Discussions", [&] { return svc_->Discussions(ctx_).error(); }},
      {"Discussion", [&] { return svc_->Discussion(ctx_, "d-1").error(); }},
      {"DiscussionMessage", [&] { return svc_->DiscussionMessage(ctx_, "d-1", "m-1").error(); }},
      {"StartDiscussion", [&] { return svc_->StartDiscussion(ctx_, "m-1", "hi", {}).error(); }},
      {"Comment", [&] { return svc_->Comment(ctx_, "d-1", "hi", {}).error(); }},
      {"EditComment", [&] { return svc_->EditComment(ctx_, "d-1", "c-1", "hi", {}).error(); }},
      {"DeleteComment", [&] { return svc_->DeleteComment(ctx_, "d-1", "c-1").error(); }},
      {"DiscussionDone", [&] { return svc_->DiscussionDone(ctx_, "d-1", true).error(); }},
      {"RemoveFromDiscussion", [&] { return svc_->RemoveFromDiscussion(ctx_, "d-1", "u-2").error(); }},
  };
  // The name is printed on failure, which tells the operations apart although they share the
  // expected text.
  for (const auto& [name, call] : calls) EXPECT_EQ(call().text(), kSignedOut) << name;

  // These answer without a session: searches give empty lists, while the chips and the grouping
  // still give results.
  EXPECT_TRUE(svc_->RecordSearch("from:ann").empty());
  EXPECT_TRUE(svc_->RecentSearches().empty());
  EXPECT_TRUE(svc_->RemoveSearch("from:ann").empty());
  // Using the service without signing in must not create the account file.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/data/accounts.json"));
  EXPECT_EQ(svc_->SearchChips().size(), 4u);
  models::MessageSummary m;
  m.ID = "1";
  m.Subject = "Hello";
  m.From = "Me <me@zem.example>";
  EXPECT_EQ(svc_->Group({m}).size(), 1u);
}

TEST_F(SessionsTest, DevLoginSignsInAtStartAndIgnoresMalformedValues) {
  addUser("ann");
  for (std::string bad :
       {"ann@zem.example:pw-ann" + std::string("@ftp://x"), "ann@zem.example@" + serverURL()}) {
    testsupport::SetEnv("ZEM_DEV_LOGIN", bad);
    auto svc = makeService();
    svc->devLogin();
    EXPECT_FALSE(svc->State().Current.has_value()) << bad;
  }
  std::string good = "ann@zem.example:pw-ann@" + serverURL();
  testsupport::SetEnv("ZEM_DEV_LOGIN", good);
  svc_ = makeService();
  svc_->ServiceStartup(ctx_);
  // Waits, because the sign-in need not be finished when ServiceStartup returns.
  EXPECT_TRUE(eventually([&] { return svc_->State().Current.has_value(); }));
  // The variable belongs to the whole process; left set, it would sign in services started by
  // later tests.
  testsupport::UnsetEnv("ZEM_DEV_LOGIN");
}

TEST_F(SessionsTest, ServerURLIsTrimmedButKeepsItsSlash) {
  testsupport::SetEnv("ZEM_API_URL", "  https://mail.example/  ");
  // The default offered keeps its final slash; slashes are removed when an address is used to sign
  // in.
  EXPECT_EQ(svc_->State().DefaultServer, "https://mail.example/");
  testsupport::SetEnv("ZEM_API_URL", "   ");
  // A value of spaces alone counts as no value.
  EXPECT_EQ(svc_->State().DefaultServer, zem::build::kDefaultServerURL);
  // Without one, the server the program signed in to at start is offered.
  testsupport::SetEnv("ZEM_DEV_LOGIN", "ann@zem.example:pw@ann@http://127.0.0.1:8025");
  // The server begins after the \"@\" that stands directly before \"http\", so the earlier ones in
  // the address and in the password \"pw@ann\" do not cut it short.
  EXPECT_EQ(svc_->State().DefaultServer, "http://127.0.0.1:8025");
  testsupport::UnsetEnv("ZEM_DEV_LOGIN");
  testsupport::UnsetEnv("ZEM_API_URL");
}

TEST_F(SessionsTest, TheEventStreamRaisesMailChanged) {
  signUp("ann");
  // The stream is open once the first event-free moment passes; deliver until it is seen.
  ASSERT_TRUE(eventually([&] {
    (void)server_->Deliver("ann@zem.example", "Ann Lee <ann@outside.example>", "Hi", "Hello", "");
    // Several messages may have been delivered by now, so the test looks for one fitting event and
    // does not count them.
    for (const auto& e : shell_->Events()) {
      // The type is checked first, since get<std::string>() throws on a payload that is not text.
      // The text must be a mailbox ID, so an empty one does not count.
      if (e.name == "mail:changed" && e.payload.is_string() && !e.payload.get<std::string>().empty())
        return true;
    }
    return false;
  }));
}

}  // namespace
}  // namespace zem::mailservice::testing
