/*
 * Exercises the HTTP client against a scripted local server: how it builds URLs and requests, how
 * failures become error kinds and texts, and when tokens are renewed, kept or dropped. Apart from
 * the URL table, the tests build a ClientFixture, script replies by method and path, make a call,
 * then compare the result with the requests the server recorded and the credentials left in the
 * store. The threaded tests order their steps with Notifications, and the waits on those are
 * limited to five seconds so that a handler cannot block forever.
 */
#include "core/client/client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/client/client_test_support.h"

namespace zem::client {
namespace {

using accounts::Credentials;
using zem::testing::ClientFixture;
using zem::testing::RecordedRequest;
using zem::testing::Reply;
using zem::testing::TokenExpiringIn;

// Decoding target for the replies below. A JSON key not listed in fields() is ignored, as "extra"
// shows, while a listed key of the wrong JSON type, such as a numeric id, makes the whole answer
// Unreadable.
struct Item {
  std::string id;
  int64_t n = 0;
  static constexpr auto fields() {
    return std::tuple{models::Key("id", &Item::id), models::Key("n", &Item::n)};
  }
};

TEST(ClientURL, JoinsPathAndQuery) {
  struct Case {
    std::string base, path;
    Query query;
    std::string want;
  };
  // The slashes where base and path meet collapse to exactly one, and a path inside the base is
  // kept. Query keys come out sorted by byte, so "limit" precedes "q" and "B" (0x42) precedes "a"
  // (0x61), but the values of one key keep their given order. A space becomes "+", and "é" is
  // escaped as its two UTF-8 bytes, %C3%A9.
  const Case cases[] = {
      {"http://h:1", "api/x", {}, "http://h:1/api/x"},
      {"http://h:1", "/api/x", {}, "http://h:1/api/x"},
      {"http://h:1", "///api/x", {}, "http://h:1/api/x"},
      {"http://h:1//", "api/x", {}, "http://h:1/api/x"},
      {"http://h:1/base/", "api/x", {}, "http://h:1/base/api/x"},
      {"http://h:1", "api/s", {{"q", {"a b"}}, {"limit", {"25"}}}, "http://h:1/api/s?limit=25&q=a+b"},
      {"http://h:1", "api/s", {{"B", {"1"}}, {"a", {"2"}}}, "http://h:1/api/s?B=1&a=2"},  // byte order
      {"http://h:1", "api/s", {{"k", {"2", "1"}}}, "http://h:1/api/s?k=2&k=1"},
      {"http://h:1",
       "api/s",
       {{"q", {"from:a@b.c&x=/é~"}}},
       "http://h:1/api/s?q=from%3Aa%40b.c%26x%3D%2F%C3%A9~"},
  };
  for (const auto& c : cases) {
    // Only url() is called, so no server has to exist at these hosts and the store can stay empty.
    Client client(c.base, std::make_shared<accounts::MemoryCredentialStore>());
    EXPECT_EQ(client.url(c.path, c.query), c.want) << c.base << " " << c.path;
  }
}

TEST(Client, SendsTokenHeadersAndBody) {
  ClientFixture f;
  f.server.on("POST", "/api/things", Reply::Json(200, R"({"id":"x1","n":7,"extra":true})"));
  Request req;
  req.Method = "POST";
  req.Path = "/api/things";
  req.Query = {{"q", {"v"}}};
  // ordered_json keeps insertion order, so "b" is sent before "a". The plain json type sorts its
  // keys, which would break the exact body comparison below.
  req.Body = nlohmann::ordered_json{{"b", 1}, {"a", "é"}};
  Item item;
  Status s = f.client->Do(Context(), req, item);
  ASSERT_TRUE(s.ok()) << s.error().text();
  EXPECT_EQ(item.id, "x1");
  EXPECT_EQ(item.n, 7);

  RecordedRequest got = f.server.last();
  EXPECT_EQ(got.target, "/api/things?q=v");
  EXPECT_EQ(got.header("authorization"), "Bearer token-1");
  EXPECT_EQ(got.header("accept"), "application/json");
  EXPECT_EQ(got.header("content-type"), "application/json");
  EXPECT_EQ(got.body, R"({"b":1,"a":"é"})");

  // Without a body there is no content type; unauthenticated requests carry no token.
  f.server.on("GET", "/api/plain", Reply::Json(200, "{}"));
  // Method is left at its default, which has to be GET for the scripted reply to match.
  Request plain;
  plain.Path = "api/plain";
  plain.Unauthenticated = true;
  ASSERT_TRUE(f.client->Do(Context(), plain).ok());
  EXPECT_EQ(f.server.last().header("content-type"), "");
  EXPECT_EQ(f.server.last().header("authorization"), "");
}

TEST(Client, EveryFailureHasItsKindAndText) {
  ClientFixture f;
  f.server.on("GET", "/api/named", Reply::Json(404, R"({"error":"No such mailbox"})"));
  f.server.on("GET", "/api/bare", Reply::Json(404, ""));
  f.server.on("GET", "/api/odd", Reply::Json(432, ""));
  f.server.on("GET", "/api/server", Reply::Json(500, R"({"error":""})"));
  f.server.on("GET", "/api/html", Reply::Json(200, "<html>hi</html>"));
  f.server.on("GET", "/api/empty", Reply::Json(200, ""));
  f.server.on("GET", "/api/wrongtype", Reply::Json(200, R"({"id":5})"));
  struct Case {
    std::string path;
    ErrorKind kind;
    int status;
    std::string text;
  };
  // The text of a Status error is the server's "error" field if that is not empty, otherwise the
  // standard phrase for the code. 432 has no standard phrase, so its text is empty. Unreadable
  // errors report status 0 although the server answered 200, because it was the decoding that
  // failed.
  const Case cases[] = {
      {"api/named", ErrorKind::Status, 404, "No such mailbox"},
      {"api/bare", ErrorKind::Status, 404, "Not Found"},
      {"api/odd", ErrorKind::Status, 432, ""},
      {"api/server", ErrorKind::Status, 500, "Internal Server Error"},
      {"api/html", ErrorKind::Unreadable, 0, "The server sent something this version of the app can’t read."},
      {"api/empty", ErrorKind::Unreadable, 0,
       "The server sent something this version of the app can’t read."},
      {"api/wrongtype", ErrorKind::Unreadable, 0,
       "The server sent something this version of the app can’t read."},
  };
  for (const auto& c : cases) {
    Request req;
    req.Path = c.path;
    Item item;
    Status s = f.client->Do(Context(), req, item);
    ASSERT_FALSE(s.ok()) << c.path;
    EXPECT_EQ(s.error().kind, c.kind) << c.path;
    EXPECT_EQ(s.error().status, c.status) << c.path;
    EXPECT_EQ(s.error().text(), c.text) << c.path;
    EXPECT_EQ(statusOf(s.error()), c.status) << c.path;
    if (c.kind == ErrorKind::Unreadable) {
      // The three unreadable answers share one user text, so the detail is the only place that can
      // say what went wrong.
      EXPECT_FALSE(s.error().detail.empty()) << c.path;
    }
  }

  // Bytes are not decoded, so the same answer succeeds through Data.
  Request html;
  html.Path = "api/html";
  auto bytes = f.client->Data(Context(), html);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(*bytes, "<html>hi</html>");

  // No server at all.
  int closed_port;
  {
    // Leaving the inner scope destroys this server, so the port number it had is known but no
    // longer served when the offline client connects to it.
    zem::testing::ScriptedServer gone;
    closed_port = gone.port();
  }
  Client offline("http://127.0.0.1:" + std::to_string(closed_port), f.store, f.engine);
  Status s = offline.Do(Context(), html);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().kind, ErrorKind::Network);
  EXPECT_EQ(s.error().text(), "Can’t reach the mail server. Check your connection.");
  EXPECT_FALSE(s.error().detail.empty());

  // An address that cannot form a request gives its own text.
  Client broken("http://bad host", f.store, f.engine);
  Status bad = broken.Do(Context(), html);
  ASSERT_FALSE(bad.ok());
  // Only the difference from the network case is checked, which leaves the exact kind and wording
  // free to change. Advice to check the connection would not help with a malformed address.
  EXPECT_NE(bad.error().kind, ErrorKind::Network);
  EXPECT_NE(bad.error().text(), "Can’t reach the mail server. Check your connection.");
}

TEST(Client, SignedOutClientSendsNothingAndTellsItsHandlerEachTime) {
  ClientFixture f;
  // Clearing the credentials must also empty the store, not just the client's own state, or the
  // old session would come back on the next load.
  f.client->SetCredentials(std::nullopt);
  EXPECT_FALSE(f.store->Load().has_value());
  EXPECT_FALSE(f.client->IsSignedIn());
  int told = 0;
  // Registered after the credentials are cleared, so the count covers only the requests made
  // below.
  f.client->OnSignedOut([&] { ++told; });
  Request req;
  req.Path = "api/x";
  for (int i = 0; i < 2; ++i) {
    Status s = f.client->Do(Context(), req);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error(), ErrSignedOut());
    EXPECT_EQ(s.error().text(), "Your session has ended. Sign in again.");
  }
  // The handler runs once for each refused request, not once for each session, so a handler must
  // tolerate being called repeatedly.
  EXPECT_EQ(told, 2);
  EXPECT_TRUE(f.server.requests().empty());

  f.client->SetCredentials(Credentials{"tok", ""});
  EXPECT_TRUE(f.client->IsSignedIn());
  EXPECT_EQ(f.store->Load(), (Credentials{"tok", ""}));
}

TEST(Client, RenewsAheadOfExpiryOnlyWhenTheExpiryIsNearAndKnown) {
  struct Case {
    std::string name;
    std::string token;
    bool renewed;
  };
  // The four and six minute cases bracket the renewal threshold without fixing its exact value. An
  // expired token also counts as near, and a token whose expiry cannot be read is sent as it is.
  const Case cases[] = {
      {"expires in 4 minutes", TokenExpiringIn(absl::Minutes(4)), true},
      {"expired an hour ago", TokenExpiringIn(-absl::Hours(1)), true},
      {"expires in 6 minutes", TokenExpiringIn(absl::Minutes(6)), false},
      {"no readable expiry", "opaque-token", false},
  };
  for (const auto& c : cases) {
    ClientFixture f(Credentials{c.token, "refresh-1"});
    f.server.on("POST", "/api/auth/session/refresh", Reply::Json(200, R"({"token":"new-token"})"));
    f.server.on("GET", "/api/x", Reply::Json(200, "{}"));
    Request req;
    req.Path = "api/x";
    ASSERT_TRUE(f.client->Do(Context(), req).ok()) << c.name;
    std::vector<RecordedRequest> all = f.server.requests();
    // A renewal adds one request ahead of the real one, so the order is refresh first, then /api/x
    // with the new token.
    ASSERT_EQ(all.size(), c.renewed ? 2u : 1u) << c.name;
    if (c.renewed) {
      EXPECT_EQ(all[0].path, "/api/auth/session/refresh");
      EXPECT_EQ(all[0].body, R"({"refresh_token":"refresh-1"})");
      // The refresh token in the body is the only credential sent; the bearer token about to be
      // replaced must not go along.
      EXPECT_EQ(all[0].header("authorization"), "");
      EXPECT_EQ(all[1].header("authorization"), "Bearer new-token") << c.name;
      // The answer had no refresh token: the old one is kept.
      EXPECT_EQ(f.store->Load(), (Credentials{"new-token", "refresh-1"})) << c.name;
    } else {
      EXPECT_EQ(all[0].header("authorization"), "Bearer " + c.token) << c.name;
    }
  }

  // Without a refresh token a near expiry is left to the server.
  ClientFixture f(Credentials{TokenExpiringIn(absl::Minutes(1)), ""});
  f.server.on("GET", "/api/x", Reply::Json(200, "{}"));
  Request req;
  req.Path = "api/x";
  ASSERT_TRUE(f.client->Do(Context(), req).ok());
  // One minute is well inside the range that is renewed above, so only the missing refresh token
  // explains the absence of a refresh.
  EXPECT_EQ(f.server.count("/api/auth/session/refresh"), 0u);
}

// Callers refused with the same old token must wait for a single renewal and then each repeat
// their own request with its result.
TEST(Client, TenConcurrentRefusalsShareOneRefresh) {
  ClientFixture f(Credentials{"old", "refresh-1"});
  std::atomic<int> refused{0};
  Notification all_refused;
  f.server.on("GET", "/api/x", [&](const RecordedRequest& r) {
    // The repeats carry the new token and are answered at once, so they neither wait nor count as
    // refusals.
    if (r.header("authorization") == "Bearer new") return Reply::Json(200, R"({"id":"ok"})");
    // Hold every refusal until all ten have arrived, so they meet the client at the same moment.
    if (++refused == 10) all_refused.Notify();
    // This relies on the server handling ten requests at the same time. Were they served one by
    // one, the first would wait here for the tenth until the limit ran out.
    all_refused.WaitForNotification(Context().WithTimeout(absl::Seconds(5)));
    return Reply::Json(401, R"({"error":"token expired"})");
  });
  f.server.on("POST", "/api/auth/session/refresh", [&](const RecordedRequest&) {
    return Reply::Json(200, R"({"token":"new","refresh_token":"refresh-2"})");
  });
  std::vector<std::thread> callers;
  std::atomic<int> succeeded{0};
  for (int i = 0; i < 10; ++i) {
    callers.emplace_back([&] {
      Request req;
      req.Path = "api/x";
      Item item;
      if (f.client->Do(Context(), req, item).ok() && item.id == "ok") ++succeeded;
    });
  }
  for (auto& t : callers) t.join();
  EXPECT_EQ(succeeded.load(), 10);
  EXPECT_EQ(f.server.count("/api/auth/session/refresh"), 1u);
  // Each comparison adds 0 or 1, so ten means ten requests arrived with the new token, one for
  // each caller.
  int repeats = 0;
  for (const auto& r : f.server.requestsTo("/api/x")) repeats += r.header("authorization") == "Bearer new";
  EXPECT_EQ(repeats, 10);
  // This refresh answer carries its own refresh token, so refresh-2 must replace refresh-1 rather
  // than the old one being kept.
  EXPECT_EQ(f.store->Load(), (Credentials{"new", "refresh-2"}));
}

// A 401 or 403 from the refresh endpoint means that the refresh token itself is refused. The
// client then empties the store, tells the handler and returns the signed-out error in place of
// the original 401.
TEST(Client, RefusedRenewalEndsTheSession) {
  for (int status : {401, 403}) {
    ClientFixture f(Credentials{"old", "refresh-1"});
    int told = 0;
    f.client->OnSignedOut([&] { ++told; });
    f.server.on("GET", "/api/x", Reply::Json(401, ""));
    f.server.on("POST", "/api/auth/session/refresh",
                Reply::Json(status, R"({"error":"refresh token revoked"})"));
    Request req;
    req.Path = "api/x";
    Status s = f.client->Do(Context(), req);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().text(), "Your session has ended. Sign in again.") << status;
    EXPECT_TRUE(IsSignedOut(s.error()));
    EXPECT_EQ(told, 1) << status;
    EXPECT_FALSE(f.store->Load().has_value()) << status;
    EXPECT_FALSE(f.client->IsSignedIn());
    // The next request does not reach the server.
    size_t before = f.server.requests().size();
    // With the credentials gone this call fails locally: the handler is told a second time while
    // the server's request count stays the same.
    EXPECT_FALSE(f.client->Do(Context(), req).ok());
    EXPECT_EQ(f.server.requests().size(), before);
    EXPECT_EQ(told, 2);
  }
}

// Only a refusal may end the session. When a renewal fails for another reason the caller gets the
// renewal's error, not the 401 that led to it, and both tokens stay so that a later request can
// try again.
TEST(Client, FailedRenewalForOtherReasonsKeepsTheTokens) {
  struct Case {
    std::string name;
    Reply refresh;
    ErrorKind kind;
    std::string text;
  };
  const Case cases[] = {
      // A status line curl cannot read stands in for a connection that breaks.
      {"no network", Reply::Json(1000, ""), ErrorKind::Network,
       "Can’t reach the mail server. Check your connection."},
      {"server error", Reply::Json(500, R"({"error":"db down"})"), ErrorKind::Status, "db down"},
      {"unreadable", Reply::Json(200, "nope"), ErrorKind::Unreadable,
       "The server sent something this version of the app can’t read."},
  };
  for (const auto& c : cases) {
    ClientFixture f(Credentials{"old", "refresh-1"});
    int told = 0;
    f.client->OnSignedOut([&] { ++told; });
    f.server.on("GET", "/api/x", Reply::Json(401, ""));
    f.server.on("POST", "/api/auth/session/refresh", c.refresh);
    Request req;
    req.Path = "api/x";
    Status s = f.client->Do(Context(), req);
    ASSERT_FALSE(s.ok()) << c.name;
    EXPECT_EQ(s.error().kind, c.kind) << c.name;
    EXPECT_EQ(s.error().text(), c.text) << c.name;
    EXPECT_EQ(told, 0) << c.name;
    EXPECT_EQ(f.store->Load(), (Credentials{"old", "refresh-1"})) << c.name;
    EXPECT_TRUE(f.client->IsSignedIn()) << c.name;
  }
}

TEST(Client, RefusalRulesAroundRenewal) {
  // A refresh answer without a token ends the session (the store is left to the handler).
  {
    ClientFixture f(Credentials{"old", "refresh-1"});
    f.server.on("GET", "/api/x", Reply::Json(401, ""));
    // An empty token string counts as no token, even though the answer is a 200 with valid JSON.
    f.server.on("POST", "/api/auth/session/refresh", Reply::Json(200, R"({"token":""})"));
    Request req;
    req.Path = "api/x";
    Status s = f.client->Do(Context(), req);
    ASSERT_FALSE(s.ok());
    EXPECT_TRUE(IsSignedOut(s.error()));
    // This differs from a 401 or 403 on refresh, after which the client empties the store itself.
    EXPECT_TRUE(f.store->Load().has_value());
  }
  // A second 401 after a renewal is returned as it is; a 403 is never retried.
  {
    ClientFixture f(Credentials{"old", "refresh-1"});
    f.server.on("GET", "/api/x", Reply::Json(401, R"({"error":"still no"})"));
    f.server.on("GET", "/api/y", Reply::Json(403, R"({"error":"not yours"})"));
    f.server.on("POST", "/api/auth/session/refresh", Reply::Json(200, R"({"token":"new"})"));
    Request req;
    req.Path = "api/x";
    Status s = f.client->Do(Context(), req);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().status, 401);
    EXPECT_EQ(s.error().text(), "still no");
    // One request with the old token and one repeat with the new one. Stopping there keeps a
    // server that refuses every token from causing an endless loop of renewals.
    EXPECT_EQ(f.server.count("/api/x"), 2u);
    EXPECT_EQ(f.server.count("/api/auth/session/refresh"), 1u);
    req.Path = "api/y";
    s = f.client->Do(Context(), req);
    EXPECT_EQ(s.error().status, 403);
    EXPECT_EQ(f.server.count("/api/y"), 1u);
    // The count runs over the whole block, so the single refresh is the one made for /api/x and
    // the 403 added none.
    EXPECT_EQ(f.server.count("/api/auth/session/refresh"), 1u);
  }
  // Without a refresh token a 401 ends the session without asking the server.
  {
    ClientFixture f(Credentials{"old", ""});
    f.server.on("GET", "/api/x", Reply::Json(401, ""));
    Request req;
    req.Path = "api/x";
    Status s = f.client->Do(Context(), req);
    ASSERT_FALSE(s.ok());
    EXPECT_TRUE(IsSignedOut(s.error()));
    EXPECT_EQ(f.server.count("/api/auth/session/refresh"), 0u);
  }
}

TEST(Client, CancellingMidRequestGivesTheContextsError) {
  ClientFixture f;
  Notification arrived, release;
  // The handler keeps its own copies, which have to share their state with the outer objects. The
  // fixture is declared first and so destroyed last, which means the server outlives those locals
  // and references to them could dangle.
  f.server.on("GET", "/api/slow", [arrived, release](const RecordedRequest&) mutable {
    arrived.Notify();
    release.WaitForNotification(Context().WithTimeout(absl::Seconds(5)));
    return Reply::Json(200, "{}");
  });
  int told = 0;
  f.client->OnSignedOut([&] { ++told; });
  Context ctx;
  std::thread canceller([&] {
    arrived.WaitForNotification(Context().WithTimeout(absl::Seconds(5)));
    ctx.Cancel();
  });
  Request req;
  req.Path = "api/slow";
  Status s = f.client->Do(ctx, req);
  canceller.join();
  EXPECT_FALSE(release.HasBeenNotified());
  // Lets the handler finish now instead of sitting out its five seconds.
  release.Notify();
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().kind, ErrorKind::Cancelled);
  EXPECT_EQ(s.error().text(), "context canceled");
  // Giving up on a request says nothing about the session, so the handler must stay silent.
  EXPECT_EQ(told, 0);
}

// A request that went out whole and then waited past the engine's limit may have been acted on: AnswerLost,
// still with the network text. A renewal that did so is a plain network error and keeps the tokens: the
// request waiting for it never went out.
TEST(Client, ALostAnswerIsToldApartFromALostRenewal) {
  // An hour of validity keeps the first send clear of a renewal, so it goes straight to
  // /api/compose.
  ClientFixture f(Credentials{TokenExpiringIn(absl::Hours(1)), "refresh-1"});
  TransferEngine::Options quick;
  // One second is shorter than the five for which the handlers hold their replies, so the engine
  // gives up first.
  quick.request_timeout = absl::Seconds(1);
  // A second client on the fixture's server and store; only the engine with its short limit
  // differs.
  auto client = NewClient(f.server.url(), f.store, TransferEngine::Create(quick));
  Notification release;
  auto held = [release](const RecordedRequest&) mutable {
    release.WaitForNotification(Context().WithTimeout(absl::Seconds(5)));
    return Reply::Json(200, "{}");
  };
  f.server.on("POST", "/api/compose", held);
  f.server.on("POST", "/api/auth/session/refresh", held);
  Request send;
  send.Method = "POST";
  send.Path = "api/compose";
  send.Body = nlohmann::ordered_json{{"to", "bo@x.test"}};
  Status lost = client->Do(Context(), send);
  ASSERT_FALSE(lost.ok());
  // The text equals that of a plain network error, so a caller has to look at the kind to learn
  // that sending again might act twice.
  EXPECT_EQ(lost.error().kind, ErrorKind::AnswerLost);
  EXPECT_EQ(lost.error().text(), kNetworkText);

  // A token this close to expiry makes the next call begin with a renewal, which runs into the
  // held refresh handler and times out there.
  client->SetCredentials(Credentials{TokenExpiringIn(absl::Minutes(1)), "refresh-1"});
  Status renewal = client->Do(Context(), send);
  release.Notify();
  ASSERT_FALSE(renewal.ok());
  EXPECT_EQ(renewal.error().kind, ErrorKind::Network);
  // The one recorded request is the first send; the second failed before its own request left.
  EXPECT_EQ(f.server.count("/api/compose"), 1u);
  EXPECT_TRUE(client->IsSignedIn());
}

TEST(Client, ACallerThatGivesUpDoesNotCutShortTheRenewalOthersWaitFor) {
  ClientFixture f(Credentials{"old", "refresh-1"});
  Notification refresh_arrived, release;
  f.server.on("GET", "/api/x", [](const RecordedRequest& r) {
    return r.header("authorization") == "Bearer new" ? Reply::Json(200, "{}") : Reply::Json(401, "");
  });
  f.server.on("POST", "/api/auth/session/refresh",
              [refresh_arrived, release](const RecordedRequest&) mutable {
                refresh_arrived.Notify();
                release.WaitForNotification(Context().WithTimeout(absl::Seconds(5)));
                return Reply::Json(200, R"({"token":"new"})");
              });
  Request req;
  req.Path = "api/x";

  // The first caller starts the renewal and is cancelled while the refresh is still running.
  Context first;
  // Cancelling only after the refresh has arrived ensures that the renewal is already running when
  // its first caller gives up.
  std::thread canceller([&] {
    refresh_arrived.WaitForNotification(Context().WithTimeout(absl::Seconds(5)));
    first.Cancel();
  });
  Status cancelled = f.client->Do(first, req);
  canceller.join();
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error().kind, ErrorKind::Cancelled);
  EXPECT_FALSE(release.HasBeenNotified());

  // A second caller joins the same renewal and gets its result.
  Status second = OkStatus();
  std::thread waiter([&] { second = f.client->Do(Context(), req); });
  // Gives the second caller time to receive its own 401 and start waiting before the refresh is
  // answered.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  release.Notify();
  waiter.join();
  EXPECT_TRUE(second.ok()) << second.error().text();
  // A count of one shows both that the cancelled caller did not abort the refresh and that the
  // second caller did not start another.
  EXPECT_EQ(f.server.count("/api/auth/session/refresh"), 1u);
  EXPECT_EQ(f.store->Load(), (Credentials{"new", "refresh-1"}));
}

TEST(Client, MeAndRevokeSession) {
  ClientFixture f(Credentials{"tok", "refresh-9"});
  f.server.on(
      "GET", "/api/auth/me",
      Reply::Json(200, R"({"user":{"id":"u1","username":"ann","email":"ann@x.test","display_name":"Ann"}})"));
  auto me = f.client->Me(Context());
  ASSERT_TRUE(me.ok()) << me.error().text();
  EXPECT_EQ(me->ID, "u1");
  EXPECT_EQ(me->Email, "ann@x.test");
  EXPECT_EQ(me->DisplayName, "Ann");

  // A failing revoke must go unnoticed by the caller, so the server answers 500 here.
  f.server.on("POST", "/api/auth/session/revoke", Reply::Json(500, ""));
  f.client->RevokeSession(Context());
  RecordedRequest got = f.server.last();
  EXPECT_EQ(got.path, "/api/auth/session/revoke");
  EXPECT_EQ(got.body, R"({"refresh_token":"refresh-9"})");
  EXPECT_EQ(got.header("authorization"), "");
  // Revoking only informs the server. The local credentials stay until SetCredentials changes
  // them.
  EXPECT_EQ(f.store->Load(), (Credentials{"tok", "refresh-9"}));

  // Nothing to revoke without a refresh token.
  f.client->SetCredentials(Credentials{"tok", ""});
  size_t before = f.server.requests().size();
  f.client->RevokeSession(Context());
  EXPECT_EQ(f.server.requests().size(), before);
}

}  // namespace
}  // namespace zem::client
