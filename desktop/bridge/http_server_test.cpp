/*
 * Runs a real HttpServer on a free loopback port and checks it from outside, through httplib
 * clients, a background reader of event streams and one raw socket. The fixture registers a
 * handful of operations, stub assets and stub file callbacks, starts the server and hands out
 * clients with or without the token. Handlers run on the server's threads while the tests run on
 * their own, so what they share is guarded by a mutex or awaited with a bounded wait. The tests at
 * the end need no running server: they cover binding a port twice and the token helpers.
 */
#include "bridge/http_server.h"

#include <httplib.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge/token.h"
#include "testsupport/loopback_socket.h"
#include "testsupport/test_env.h"

namespace zem::bridge {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace fs = std::filesystem;

// As long as the tokens NewToken makes, so near misses are easy to build: 64 times "d" differs in
// content alone, 63 times "c" in length alone.
const std::string kToken(64, 'c');

// Collects what an event stream delivers, on a thread of its own.
class StreamReader {
 public:
  // Get blocks for as long as the stream lives, hence the thread. The port and path are captured
  // by value because the constructor's arguments are gone before the thread is done with them.
  StreamReader(int port, std::string path) {
    thread_ = std::thread([this, port, path] {
      httplib::Client c("127.0.0.1", port);
      auto res = c.Get(path.c_str(), [&](const char* data, size_t n) {
        std::lock_guard lock(mu_);
        text_.append(data, n);
        cv_.notify_all();
        // Returning false is the only way to break off the request from this side, and it takes
        // effect only when data arrives.
        return !stop_;
      });
      // Taken only after Get has returned; the receiver above locks the same mutex for each piece,
      // so holding it across the request would deadlock.
      std::lock_guard lock(mu_);
      ended_ = true;
      if (res) content_type_ = res->get_header_value("Content-Type");
      cv_.notify_all();
    });
  }
  // The join lasts until the next piece arrives or the server ends the stream. With the fixture's
  // ping of 50 ms that is soon, even on a stream without events.
  ~StreamReader() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    thread_.join();
  }
  // Waits (generously) until the stream holds `want`.
  bool WaitFor(const std::string& want) {
    std::unique_lock lock(mu_);
    // Searches everything received so far rather than the latest piece, so text split over two
    // reads is still found, and text that came before the call counts too. False means 20 seconds
    // passed without it.
    return cv_.wait_for(lock, std::chrono::seconds(20),
                        [&] { return text_.find(want) != std::string::npos; });
  }
  bool WaitEnded() {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return ended_; });
  }
  // Returns a copy, since the reader thread may append again as soon as the lock is released.
  std::string Text() {
    std::lock_guard lock(mu_);
    return text_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::string text_;
  std::string content_type_;
  bool stop_ = false;
  bool ended_ = false;
  std::thread thread_;
};

// Starts a fresh server for every test, so an open stream, an offered path or a call left over
// from one test cannot reach the next.
class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp = testsupport::MakeTempDir("zem-bridge-test-");
    ops.Add("Echo", [](std::string s) { return s; });
    ops.Add("Add", [](int64_t a, int64_t b) { return a + b; });
    ops.Add("Nothing", [] {});
    ops.Add("Fail",
            []() -> Status { return Error::Failed("Can’t reach the mail server. Check your connection."); });
    // Stays in flight until its context ends, which gives the cancel test something to cancel.
    // `entered` tells the test that the operation is really running; cutting the sleep short
    // returns the context's own error.
    ops.Add("Wait", [this](const Context& ctx) -> Status {
      entered.Notify();
      if (ctx.SleepFor(absl::Minutes(10))) return OkStatus();
      return *ctx.Err();
    });
    ServerOptions options;
    // Port 0 lets the system choose, so parallel runs do not collide; the real number comes back
    // from Start.
    options.port = 0;
    options.token = kToken;
    // Short, because the server notices a vanished reader only when it writes, and a quiet stream
    // writes nothing but pings.
    options.ping_interval = std::chrono::milliseconds(50);
    // The returned views point at string literals, which outlive any answer. The server sends an
    // asset straight from this memory without copying it, so a view into a local string would
    // dangle.
    options.assets = [](std::string_view path) -> std::optional<Asset> {
      if (path == "index.html") return Asset{"<!doctype html><title>Zem</title>", "text/html; charset=utf-8"};
      if (path == "_next/static/app.js") return Asset{"console.log(1)", "text/javascript"};
      return std::nullopt;
    };
    options.page_policy = "default-src 'self'";
    options.files.temp_dir = temp;
    // Records the paths for the test to inspect and answers with bare file names, because the
    // temporary folders' names differ from run to run.
    options.files.pick = [this](const std::vector<std::string>& paths) -> Result<JSON> {
      std::lock_guard lock(mu);
      picked = paths;
      if (fail_pick) return Error::Failed("picking failed");
      JSON names = JSON::array();
      for (const auto& p : paths) names.push_back(fs::path(p).filename().string());
      return names;
    };
    options.files.downloadable = [this](std::string_view path) {
      std::lock_guard lock(mu);
      return path == offered;
    };
    // The server takes its own copy of the options but keeps references to `ops` and `hub`, so
    // both have to outlive it.
    server = std::make_unique<HttpServer>(ops, hub, options);
    auto started = server->Start();
    ASSERT_TRUE(started.ok()) << started.error().message;
    port = *started;
  }

  void TearDown() override {
    // Goes first: the destructor stops the server and joins its thread, after which no handler can
    // touch the temporary folder, or `mu` and the fields below it, which are destroyed before
    // `server` would be.
    server.reset();
    fs::remove_all(temp);
  }

  httplib::Client client(bool with_token = true) {
    httplib::Client c("127.0.0.1", port);
    if (with_token) c.set_default_headers({{"X-Zem-Token", kToken}});
    return c;
  }

  std::string host() const { return "127.0.0.1:" + std::to_string(port); }

  OperationTable ops;
  EventHub hub;
  std::unique_ptr<HttpServer> server;
  int port = 0;
  std::string temp;
  Notification entered;
  // Guards `picked`, `fail_pick` and `offered`, which the file callbacks use on server threads.
  std::mutex mu;
  std::vector<std::string> picked;
  bool fail_pick = false;
  std::string offered;
};

// The response head as sent, for headers the client library would decode.
std::string rawHead(int port, const std::string& target) {
  using testsupport::CloseSocket;
  const testsupport::Socket fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    CloseSocket(fd);
    return {};
  }
  // "Connection: close" makes the server hang up after its answer, which is what ends the read
  // loop below; a connection kept alive would leave it waiting.
  std::string req = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                    "\r\nX-Zem-Token: " + kToken + "\r\nConnection: close\r\n\r\n";
  (void)!send(fd, req.data(), static_cast<int>(req.size()), 0);
  std::string got;
  char buf[4096];
  for (int n; (n = static_cast<int>(recv(fd, buf, sizeof buf, 0))) > 0;)
    got.append(buf, static_cast<size_t>(n));
  CloseSocket(fd);
  // Cuts before the blank line, so the last header has no line break after it. Without a blank
  // line find gives npos and everything received is returned.
  return got.substr(0, got.find("\r\n\r\n"));
}

// Dereferences the result unchecked, so the request must have been answered.
bool hasCORSHeader(const httplib::Result& res) {
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  for (const auto& [name, value] : res->headers)
    if (name.rfind("Access-Control-", 0) == 0) return true;
  return false;
}

// An operation that ran and failed still answers 200 with an "error" member; 400 and 404 mean the
// call itself was wrong. Arguments are counted from 1 in the texts, so [1, "2"] for Add complains
// about argument 2.
TEST_F(HttpServerTest, CallsAnswerWithTheFourStatusCodes) {
  struct Case {
    std::string name, body;
    int status;
    std::string want;  // the exact body, or a part of the error text after "~"
  } cases[] = {
      {"Echo", R"(["hi ✓"])", 200, R"({"result":"hi ✓"})"},
      {"Add", "[2, 40]", 200, R"({"result":42})"},
      {"Nothing", "[]", 200, R"({"result":null})"},
      {"Fail", "[]", 200, R"({"error":"Can’t reach the mail server. Check your connection."})"},
      {"Echo", "[]", 400, "~expected 1 argument, got 0"},
      {"Echo", R"(["a", "b"])", 400, "~expected 1 argument, got 2"},
      {"Echo", "[1]", 400, "~argument 1"},
      {"Add", R"([1, "2"])", 400, "~argument 2"},
      {"Echo", R"({"0": "hi"})", 400, "~array"},
      {"Echo", "[", 400, "~the body is not valid JSON"},
      {"Missing", "[]", 404, "~Missing"},
  };
  auto c = client();
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name + " " + tc.body);
    auto res = c.Post(("/bridge/call/" + tc.name).c_str(), tc.body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, tc.status);
    EXPECT_THAT(res->get_header_value("Content-Type"), StartsWith("application/json"));
    if (tc.want.starts_with("~")) {
      auto body = JSON::parse(res->body);
      ASSERT_TRUE(body.contains("error")) << res->body;
      EXPECT_THAT(body["error"].get<std::string>(), HasSubstr(tc.want.substr(1)));
    } else {
      EXPECT_EQ(res->body, tc.want);
    }
  }
}

// Compressing every answer cost tens of milliseconds a call on loopback, where it saves nothing.
TEST_F(HttpServerTest, AnswersAreSentUncompressedToABrowserThatAcceptsCompression) {
  // Highly compressible on purpose. The full answer is 11 bytes of opening, 4000 letters and 2
  // bytes of closing, so Content-Length has to be 4013.
  std::string long_text(4000, 'a');
  struct Case {
    std::string name, body, want;
  } cases[] = {
      {"Echo", "[\"" + long_text + "\"]", R"({"result":")" + long_text + "\"}"},
      {"Fail", "[]", R"({"error":"Can’t reach the mail server. Check your connection."})"},
      {"Missing", "[]", R"({"error":"no operation named Missing"})"},
  };
  auto c = client();
  // Otherwise the client would unpack a compressed body by itself and the comparison below would
  // pass regardless.
  c.set_decompress(false);
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name + " " + tc.body.substr(0, 20));
    auto res = c.Post(("/bridge/call/" + tc.name).c_str(), {{"Accept-Encoding", "gzip, deflate, br"}},
                      tc.body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->get_header_value("Content-Encoding"), "");
    EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(tc.want.size()));
    EXPECT_EQ(res->body, tc.want);
  }
}

TEST_F(HttpServerTest, EverythingUnderBridgeWantsTheToken) {
  auto bare = client(false);
  auto wrong = client(false);
  wrong.set_default_headers({{"X-Zem-Token", std::string(64, 'd')}});
  for (auto* c : {&bare, &wrong}) {
    EXPECT_EQ(c->Post("/bridge/call/Echo", R"(["x"])", "application/json")->status, 401);
    EXPECT_EQ(c->Post("/bridge/cancel/abc", "", "text/plain")->status, 401);
    EXPECT_EQ(c->Get("/bridge/events")->status, 401);
    EXPECT_EQ(c->Get("/bridge/files/download?path=x")->status, 401);
    // 401 rather than 404: the gate runs before routing, so without a token a path that exists and
    // one that does not look the same.
    EXPECT_EQ(c->Post("/bridge/nowhere", "", "text/plain")->status, 401);
  }
  // The query form counts for GET only.
  EXPECT_EQ(bare.Post(("/bridge/call/Echo?token=" + kToken).c_str(), R"(["x"])", "application/json")->status,
            401);
  // 404 shows that the token was accepted and the download itself refused, as nothing has been
  // offered yet. One letter less in the next line gives 401.
  EXPECT_EQ(bare.Get(("/bridge/files/download?path=x&token=" + kToken).c_str())->status, 404);
  EXPECT_EQ(bare.Get(("/bridge/files/download?path=x&token=" + std::string(63, 'c')).c_str())->status, 401);
  // The interface itself needs no token: it has to load before it can know one.
  EXPECT_EQ(bare.Get("/")->status, 200);
  EXPECT_EQ(client().Post("/bridge/call/Echo", R"(["x"])", "application/json")->status, 200);
}

TEST_F(HttpServerTest, OnlyLoopbackHostNamesAreServed) {
  std::string p = std::to_string(port);
  struct Case {
    std::string host;
    int status;
  } cases[] = {
      {"127.0.0.1:" + p, 200},
      {"localhost:" + p, 200},
      {"[::1]:" + p, 200},
      {"evil.example:" + p, 403},
      {"127.0.0.1:" + std::to_string(port + 1), 403},
      {"127.0.0.1", 403},
      {"localhost", 403},
      {"127.0.0.1:" + p + ".evil.example", 403},
  };
  auto c = client();
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.host);
    auto call = c.Post("/bridge/call/Echo", {{"Host", tc.host}}, R"(["x"])", "application/json");
    EXPECT_EQ(call->status, tc.status);
    EXPECT_EQ(c.Get("/", {{"Host", tc.host}})->status, tc.status);
  }
  // Refused before the token is even looked at.
  EXPECT_EQ(client(false).Get("/bridge/events", {{"Host", "evil.example:" + p}})->status, 403);
}

TEST_F(HttpServerTest, NoCORSHeadersEver) {
  auto c = client();
  httplib::Headers origin = {{"Origin", "http://evil.example"}};
  EXPECT_FALSE(hasCORSHeader(c.Post("/bridge/call/Echo", origin, R"(["x"])", "application/json")));
  EXPECT_FALSE(hasCORSHeader(c.Get("/", origin)));
  // The status is left open. Without Access-Control headers in the answer a browser does not go on
  // to send the cross-origin call.
  auto preflight = c.Options("/bridge/call/Echo",
                             {{"Origin", "http://evil.example"}, {"Access-Control-Request-Method", "POST"}});
  ASSERT_TRUE(preflight);
  EXPECT_FALSE(hasCORSHeader(preflight));
}

// The page's address holds the token until the page has read it, so no answer may let it travel on.
TEST_F(HttpServerTest, EveryAnswerForbidsReferrers) {
  auto c = client();
  auto bare = client(false);
  // Mixes successes with a missing asset, an unknown operation and both refusals of the gate (401
  // and 403), since the header has to be present on answers that never reach a route.
  const httplib::Result answers[] = {
      c.Get("/"),
      c.Get("/?token=" + std::string(kToken)),
      c.Get("/no-such-file"),
      c.Post("/bridge/call/Echo", R"(["x"])", "application/json"),
      c.Post("/bridge/call/NoSuchOperation", "[]", "application/json"),
      bare.Post("/bridge/call/Echo", R"(["x"])", "application/json"),
      c.Get("/", {{"Host", "evil.example"}}),
  };
  for (const auto& answer : answers) {
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->get_header_value("Referrer-Policy"), "no-referrer")
        << answer->status << " " << answer->body;
  }
}

TEST_F(HttpServerTest, CancelEndsTheContextOfTheCallWithThatId) {
  int status = 0;
  std::string body;
  // Has its own client, because its request blocks until the cancel. `status` and `body` need no
  // lock: they are read only after the join.
  std::thread caller([&] {
    auto c = client();
    auto res = c.Post("/bridge/call/Wait", {{"X-Zem-Call-Id", "call-7"}}, "[]", "application/json");
    if (res) {
      status = res->status;
      body = res->body;
    }
  });
  // The call is registered with the tracker before the operation runs, so once `entered` fires the
  // id "call-7" can be cancelled. Cancelling earlier could miss it.
  ASSERT_TRUE(entered.WaitForNotification(Context::Background().WithTimeout(absl::Seconds(20))));
  auto c = client();
  // Another call's id leaves it running.
  EXPECT_EQ(c.Post("/bridge/cancel/call-8", "", "text/plain")->status, 204);
  EXPECT_EQ(server->calls().InFlight(), 1u);
  auto cancel = c.Post("/bridge/cancel/call-7", "", "text/plain");
  EXPECT_EQ(cancel->status, 204);
  EXPECT_TRUE(cancel->body.empty());
  caller.join();
  EXPECT_EQ(status, 200);
  // The cancelled operation returns its context's error, which travels like any other failure:
  // status 200 with an "error" member.
  EXPECT_EQ(body, R"({"error":"context canceled"})");
  // Needs no waiting: the call's scope ends when the handler returns, and the answer is written
  // after that.
  EXPECT_EQ(server->calls().InFlight(), 0u);
}

TEST_F(HttpServerTest, EventsReachEveryOpenStream) {
  StreamReader a(port, "/bridge/events?token=" + kToken);
  StreamReader b(port, "/bridge/events?token=" + kToken);
  // The readers connect on their own threads, and an event emitted before a stream is open would
  // not reach it. The loop allows 2000 times 10 ms, about 20 seconds.
  for (int i = 0; i < 2000 && hub.OpenCount() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(hub.OpenCount(), 2u);
  hub.Emit("mail:changed", "INBOX");
  hub.Emit("attachments:dropped", JSON{{"target", "drop-1"}, {"files", JSON::array()}});
  // Waits for the payload of the later event, so that the earlier one can be expected in the text
  // as well, and then compares their positions.
  for (auto* s : {&a, &b}) {
    ASSERT_TRUE(s->WaitFor(R"({"target":"drop-1","files":[]})")) << s->Text();
    std::string text = s->Text();
    auto first = text.find("event: mail:changed\ndata: \"INBOX\"\n\n");
    auto second = text.find("event: attachments:dropped\ndata: {\"target\":\"drop-1\",\"files\":[]}\n\n");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_LT(first, second);
  }
  // Quiet streams are kept alive with comments.
  EXPECT_TRUE(a.WaitFor(": ping\n\n"));
}

TEST_F(HttpServerTest, AStreamThatEndsIsDropped) {
  {
    StreamReader a(port, "/bridge/events?token=" + kToken);
    for (int i = 0; i < 2000 && hub.OpenCount() < 1; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(hub.OpenCount(), 1u);
    // Makes sure the stream is delivering before the reader goes away at the end of this block.
    ASSERT_TRUE(a.WaitFor(": ping"));
  }
  // The server notices at its next write (a ping every 50 ms here).
  for (int i = 0; i < 2000 && hub.OpenCount() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(hub.OpenCount(), 0u);
}

TEST_F(HttpServerTest, StoppingTheServerEndsOpenStreams) {
  StreamReader a(port, "/bridge/events?token=" + kToken);
  for (int i = 0; i < 2000 && hub.OpenCount() < 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(hub.OpenCount(), 1u);
  // Closing the streams wakes their providers, which then finish the chunked answer properly, so
  // the reader sees an end. TearDown stops the server a second time through the destructor, so
  // Stop has to bear being called twice.
  server->Stop();
  EXPECT_TRUE(a.WaitEnded());
  // Checked without polling, because Stop closes the registered streams itself before it returns.
  EXPECT_EQ(hub.OpenCount(), 0u);
}

TEST_F(HttpServerTest, OtherGetsServeTheEmbeddedInterface) {
  auto c = client(false);
  auto index = c.Get("/");
  EXPECT_EQ(index->status, 200);
  EXPECT_EQ(index->body, "<!doctype html><title>Zem</title>");
  EXPECT_EQ(index->get_header_value("Content-Type"), "text/html; charset=utf-8");
  auto js = c.Get("/_next/static/app.js");
  EXPECT_EQ(js->status, 200);
  EXPECT_EQ(js->get_header_value("Content-Type"), "text/javascript");
  for (const auto* res : {&index, &js}) {
    EXPECT_EQ((*res)->get_header_value("Content-Security-Policy"), "default-src 'self'");
    EXPECT_EQ((*res)->get_header_value("X-Content-Type-Options"), "nosniff");
  }
  // "/" and "/index.html" lead to the same lookup: the leading slash is dropped, and an empty path
  // or one ending in "/" gets "index.html" appended.
  EXPECT_EQ(c.Get("/index.html")->body, index->body);
  // Sent as embedded, even to a browser that accepts compression: compressing per request is slow.
  auto plain = c.Get("/_next/static/app.js", {{"Accept-Encoding", "gzip, deflate, br"}});
  EXPECT_EQ(plain->get_header_value("Content-Encoding"), "");
  EXPECT_EQ(plain->get_header_value("Content-Length"), "14");
  EXPECT_EQ(plain->body, "console.log(1)");
  EXPECT_EQ(c.Get("/missing.png")->status, 404);
  // Sent with the token, or the gate would answer 401 first. The catch-all for /bridge/ is
  // registered ahead of the asset route, so such a path never reaches the asset lookup.
  EXPECT_EQ(client().Get("/bridge/missing")->status, 404);
}

TEST_F(HttpServerTest, UploadsAreStoredInFreshFoldersAndPicked) {
  // Three traps in one upload: a name that climbs out of its folder, two files of the same name,
  // and a plain field that must not count as a file.
  httplib::MultipartFormDataItems items = {
      {"files", "first", "../../escape.txt", "text/plain"},
      {"files", "%PDF", "report.PDF", "application/pdf"},
      {"files", "same name", "report.PDF", "application/pdf"},
      {"note", "a plain field", "", ""},
  };
  auto res = client().Post("/bridge/files/pick", items);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, R"({"result":["escape.txt","report.PDF","report.PDF"]})");
  std::vector<std::string> paths;
  {
    std::lock_guard lock(mu);
    paths = picked;
  }
  ASSERT_EQ(paths.size(), 3u);
  std::set<std::string> folders;
  std::string contents[] = {"first", "%PDF", "same name"};
  for (size_t i = 0; i < paths.size(); ++i) {
    fs::path p(paths[i]);
    // Every file sits exactly one folder below the temporary one, and that folder is its own, so
    // equal names cannot overwrite each other.
    EXPECT_EQ(p.parent_path().parent_path(), fs::path(temp));
    EXPECT_THAT(p.parent_path().filename().string(), StartsWith("zem-mail-"));
    folders.insert(p.parent_path().string());
    std::ifstream in(p);
    std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, contents[i]);
#ifndef _WIN32
    // Windows keeps the user-only access in the file's DACL (platform/windows/system_test.cpp).
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
#endif
  }
  EXPECT_EQ(folders.size(), 3u);
  // Where the first name would have landed if used as sent: from temp/zem-mail-…/ the two ".."
  // steps lead to the parent of temp.
  EXPECT_FALSE(fs::exists(fs::path(temp).parent_path() / "escape.txt"));
}

TEST_F(HttpServerTest, UploadFailuresAndRefusals) {
  auto c = client();
  // A body that is not multipart and a form without a "files" entry are both the request's fault,
  // hence 400. A failing `pick` further down is reported like a failed operation, with 200 and an
  // error text.
  EXPECT_EQ(c.Post("/bridge/files/pick", "[]", "application/json")->status, 400);
  EXPECT_EQ(c.Post("/bridge/files/pick", httplib::MultipartFormDataItems{{"note", "x", "", ""}})->status,
            400);
  {
    std::lock_guard lock(mu);
    fail_pick = true;
  }
  auto res =
      c.Post("/bridge/files/pick", httplib::MultipartFormDataItems{{"files", "x", "a.txt", "text/plain"}});
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, R"({"error":"picking failed"})");
}

TEST_F(HttpServerTest, DownloadsOnlyWhatWasOffered) {
  fs::create_directories(fs::path(temp) / "zem-mail-1");
  std::string path = temp + "/zem-mail-1/Übersicht 2025.pdf";
  // The temporary stream closes at the end of the statement, so the content is on disk before the
  // download asks for it.
  std::ofstream(path) << "%PDF-1.7";
  std::string secret = temp + "/secret.txt";
  std::ofstream(secret) << "do not serve";
  {
    std::lock_guard lock(mu);
    offered = path;
  }
  auto c = client();
  // The path has to be encoded: it holds a space and a non-ASCII letter, and PercentEncode turns
  // the slashes into %2F as well.
  auto res = c.Get(("/bridge/files/download?path=" + PercentEncode(path)).c_str());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "%PDF-1.7");
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/pdf");
  // "Ü" is two bytes in UTF-8, C3 9C. The plain filename therefore shows two underscores, one per
  // byte, while filename* carries the exact name as %C3%9C.
  EXPECT_THAT(rawHead(port, "/bridge/files/download?path=" + PercentEncode(path)),
              HasSubstr("\r\nContent-Disposition: attachment; filename=\"__bersicht 2025.pdf\"; "
                        "filename*=UTF-8''%C3%9Cbersicht%202025.pdf"));
  // The file exists in the same temporary folder, yet it was not offered, so it is answered like
  // one that is not there.
  EXPECT_EQ(c.Get(("/bridge/files/download?path=" + PercentEncode(secret)).c_str())->status, 404);
  EXPECT_EQ(c.Get("/bridge/files/download")->status, 404);
}

TEST_F(HttpServerTest, TheAddressCarriesThePortAndToken) {
  // The port is the one actually bound, not the 0 given in the options.
  EXPECT_EQ(server->URL(), "http://127.0.0.1:" + std::to_string(port) + "/?token=" + kToken);
}

TEST(HttpServerBindTest, ABusyPortIsAnError) {
  OperationTable ops;
  EventHub hub;
  ServerOptions options;
  options.port = 0;
  HttpServer first(ops, hub, options);
  // Bind alone already holds the port. Serve is never called on either server, so their
  // destructors skip the wait for the accept loop.
  auto port = first.Bind();
  ASSERT_TRUE(port.ok());
  options.port = *port;
  HttpServer second(ops, hub, options);
  EXPECT_FALSE(second.Bind().ok());
}

TEST(TokenTest, NewTokensAreFreshHex) {
  std::string a = NewToken(), b = NewToken();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

TEST(TokenTest, TheEnvironmentCanFixTheToken) {
  testsupport::SetEnv("ZEM_BRIDGE_TOKEN", "fixed-for-tests");
  EXPECT_EQ(TokenFromEnvironment(), "fixed-for-tests");
  // A variable that is set but empty counts as unset: a fresh token is made instead of an empty
  // one being used.
  testsupport::SetEnv("ZEM_BRIDGE_TOKEN", "");
  EXPECT_EQ(TokenFromEnvironment().size(), 64u);
  testsupport::UnsetEnv("ZEM_BRIDGE_TOKEN");
  EXPECT_EQ(TokenFromEnvironment().size(), 64u);
}

TEST(TokenTest, ComparisonNeedsTheWholeToken) {
  EXPECT_TRUE(TokensEqual("abc", "abc"));
  EXPECT_FALSE(TokensEqual("abc", "abd"));
  // A correct beginning is not enough, and neither is an empty string.
  EXPECT_FALSE(TokensEqual("abc", "ab"));
  EXPECT_FALSE(TokensEqual("", "abc"));
}

}  // namespace
}  // namespace zem::bridge
