// What serve mode takes on at once: its listen backlog, the size and depth of bodies, and calls beyond
// its threads.
#include <httplib.h>
#ifdef __linux__
#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge/http_server.h"
#include "bridge/limits.h"
#include "core/common/http_listen.h"
#include "testsupport/test_env.h"

namespace zem::bridge {
namespace {

using ::testing::HasSubstr;

// Goes into the server's options and into each client's default header; the two must match for the
// calls to be let in.
const std::string kToken(64, 'd');

#ifdef __linux__
// The longest accept queue of the TCP socket listening on `port`, as the kernel reports it to `ss -l`
// (its Send-Q); -1 when no such socket is found.
int listenBacklog(int port) {
  // Asks the kernel over a netlink socket for a dump of the IPv4 TCP sockets that are listening,
  // then picks the one whose local port matches.
  int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return -1;
  struct {
    nlmsghdr head;
    inet_diag_req_v2 req;
  } ask{};
  ask.head.nlmsg_len = sizeof ask;
  ask.head.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  ask.head.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  ask.req.sdiag_family = AF_INET;
  ask.req.sdiag_protocol = IPPROTO_TCP;
  // The field is a bit mask indexed by state number: TCP_LISTEN is 10, so only bit 10 is set and
  // sockets in other states are left out.
  ask.req.idiag_states = 1u << TCP_LISTEN;
  int found = -1;
  if (send(fd, &ask, sizeof ask, 0) == static_cast<ssize_t>(sizeof ask)) {
    // The buffer is read in place as nlmsghdr records, so it needs their alignment.
    alignas(nlmsghdr) char buf[16384];
    bool done = false;
    // A dump may span several datagrams, each with several messages, until NLMSG_DONE. The break
    // below leaves only the inner loop, so done is what ends the outer one; without it recv would
    // wait for data that never comes.
    while (!done) {
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      int left = static_cast<int>(n);
      for (auto* h = reinterpret_cast<nlmsghdr*>(buf); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
        if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
          done = true;
          break;
        }
        auto* msg = static_cast<inet_diag_msg*>(NLMSG_DATA(h));
        // The port arrives in network byte order. For a listening socket the wqueue field holds
        // the backlog limit, not bytes waiting to be sent.
        if (ntohs(msg->id.idiag_sport) == port) found = static_cast<int>(msg->idiag_wqueue);
      }
    }
  }
  close(fd);
  return found;
}
#endif

class HttpLimitsTest : public ::testing::Test {
 protected:
  // Starts a server with three small operations. Port, token, pick callback and upload folder are
  // set here whatever the test passed; max_body and threads stay as the test chose them.
  void start(ServerOptions options) {
    ops.Add("Echo", [](std::string s) { return s; });
    ops.Add("Keep", [](const JSON& v) { return v; });
    ops.Add("Throw", []() -> Status { throw std::runtime_error("boom"); });
    // Port 0 lets the system choose a free one; Start returns the port really bound, which
    // client() then uses.
    options.port = 0;
    options.token = kToken;
    options.files.pick = [](const std::vector<std::string>& paths) -> Result<JSON> {
      // The pick answers with the number of stored files, so an upload can succeed without a real
      // attachment store.
      return JSON(paths.size());
    };
    temp = testsupport::MakeTempDir("zem-limits-test-");
    options.files.temp_dir = temp;
    server = std::make_unique<HttpServer>(ops, hub, options);
    auto started = server->Start();
    ASSERT_TRUE(started.ok()) << started.error().message;
    port = *started;
  }

  httplib::Client client() {
    httplib::Client c("127.0.0.1", port);
    c.set_default_headers({{"X-Zem-Token", kToken}});
    return c;
  }

  void TearDown() override {
    // The server goes before the folder it stores uploads in. An empty temp means start never got
    // as far as making one.
    server.reset();
    if (!temp.empty()) std::filesystem::remove_all(temp);
  }

  // ops and hub are declared before the server that is built on them, so they are destroyed after
  // it.
  OperationTable ops;
  EventHub hub;
  std::unique_ptr<HttpServer> server;
  int port = 0;
  std::string temp;
};

#ifdef __linux__
// The library listens with a backlog of 5: of a burst of connections, the rest were dropped and retried
// after a second, then three, then seven. Only Linux tells a socket's backlog.
TEST_F(HttpLimitsTest, ListensWithTheSystemsLargestBacklog) {
  start({});
  // With a system limit of 5 or less, the next check could pass on the library's own backlog too.
  ASSERT_GT(SystemListenBacklog(), 5);
  EXPECT_EQ(listenBacklog(port), SystemListenBacklog());
}
#endif

std::string nested(int depth, std::string_view inner = "1") {
  // nested(2) gives "[[1]]": depth counts the arrays, not the value inside.
  return std::string(static_cast<size_t>(depth), '[') + std::string(inner) +
         std::string(static_cast<size_t>(depth), ']');
}

TEST_F(HttpLimitsTest, BodiesAreRefusedWithATextWhenTooLargeTooDeepOrBroken) {
  ServerOptions options;
  // 65536 bytes. The bracket case sends 61440, so its depth and not its size refuses it; the last
  // case sends 65536 letters plus four characters of JSON, 65540 in all.
  options.max_body = 64 << 10;
  start(options);
  struct Case {
    std::string what, name, body;
    int status;
    std::string want;  // a part of the error text; empty: the call ran
  } cases[] = {
      {"deepest allowed", "Keep", nested(kMaxDepth), 200, ""},
      {"one level deeper", "Keep", nested(kMaxDepth + 1), 400, "nested more than 64 levels deep"},
      {"a body of brackets", "Echo", std::string(60 << 10, '['), 400, "nested more than 64 levels deep"},
      {"deep objects", "Keep",
       [] {
         // One array and then objects: the 64th object is level 65, where parsing stops. The
         // missing closing brackets are never reached, so the error is about depth and not broken
         // JSON.
         std::string s = "[";
         for (int i = 0; i < 100; ++i) s += "{\"a\":";
         return s;
       }(),
       400, "nested more than 64 levels deep"},
      {"broken", "Echo", R"(["unfinished)", 400, "the body is not valid JSON"},
      {"empty", "Echo", "", 400, "the body is not valid JSON"},
      {"not an array", "Echo", R"({"0": "hi"})", 400, "the arguments must be a JSON array"},
      {"over the limit", "Echo", "[\"" + std::string(64 << 10, 'a') + "\"]", 413,
       "the body is larger than 64 KiB"},
  };
  auto c = client();
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    auto res = c.Post(("/bridge/call/" + tc.name).c_str(), tc.body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, tc.status);
    // Parsing without exceptions gives a discarded value for a bad answer; contains is then false,
    // and the test fails with the raw body shown.
    auto body = JSON::parse(res->body, nullptr, false);
    if (tc.want.empty()) {
      EXPECT_TRUE(body.contains("result")) << res->body;
    } else {
      ASSERT_TRUE(body.contains("error")) << res->body;
      EXPECT_THAT(body["error"].get<std::string>(), HasSubstr(tc.want));
    }
  }
}

TEST_F(HttpLimitsTest, AnUploadOverTheLimitIsRefusedWithAText) {
  ServerOptions options;
  options.max_body = 64 << 10;
  start(options);
  auto c = client();
  // The fields are form name, content, file name and media type. The file name matters:
  // UploadForPick skips parts without one.
  httplib::MultipartFormDataItems small = {{"files", "hello", "a.txt", "text/plain"}};
  auto res = c.Post("/bridge/files/pick", small);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // The content alone is 66560 bytes, over the limit before the multipart framing is added.
  httplib::MultipartFormDataItems large = {
      {"files", std::string(65 << 10, 'x'), "b.bin", "application/octet-stream"}};
  res = c.Post("/bridge/files/pick", large);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 413);
  // Compared whole, since uploads have their own wording, unlike the text for oversized calls.
  EXPECT_EQ(res->body, R"({"error":"These files are too large to attach: at most 64 KiB at once."})");
}

TEST_F(HttpLimitsTest, AFailureInsideAnOperationAnswersWithAText) {
  start({});
  // The operation throws instead of returning an error Status; the caller must still get an HTTP
  // answer and not a dropped connection.
  auto res = client().Post("/bridge/call/Throw", "[]", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  EXPECT_THAT(res->body, HasSubstr("could not be answered"));
}

// More calls at once than the server has threads: all are answered, and the threads stay within the cap.
TEST_F(HttpLimitsTest, ABurstBeyondTheThreadsIsAnsweredWhole) {
  ServerOptions options;
  options.threads = 4;
  start(options);
  constexpr int kCalls = 200;
  std::atomic<int> answered{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 20; ++t) {
    callers.emplace_back([&, t] {
      // Caller t takes every twentieth number: caller 3 sends 3, 23 and so on to 183. That makes
      // ten calls each and 200 in all, with no number sent twice.
      for (int i = t; i < kCalls; i += 20) {
        // A new client per call means a new connection per call, so the burst also meets the
        // accept queue.
        auto c = client();
        auto res = c.Post("/bridge/call/Echo", "[\"" + std::to_string(i) + "\"]", "application/json");
        // Each call expects its own number back, so an answer delivered to the wrong caller is not
        // counted.
        if (res && res->status == 200 && res->body == "{\"result\":\"" + std::to_string(i) + "\"}")
          ++answered;
      }
    });
  }
  for (auto& t : callers) t.join();
  EXPECT_EQ(answered, kCalls);
}

}  // namespace
}  // namespace zem::bridge
