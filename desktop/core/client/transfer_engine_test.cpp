/*
 * Drives a real transfer engine over loopback and checks which answer or error kind comes back.
 * The fixture's tests talk to a scripted HTTP server whose replies are set by method and path, and
 * a pair of shared signals holds a handler open while the client is cancelled or timed out. Broken
 * exchanges use a bare socket server instead, since it can drop the connection halfway through a
 * request or an answer. Streams are read to their end and also cut off by a cancel. Signals and
 * joins fix the order of events between the threads.
 */
#include "core/client/transfer_engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "core/client/scripted_server.h"
#include "testsupport/loopback_socket.h"

namespace zem::client {
namespace {

using zem::testing::RecordedRequest;
using zem::testing::Reply;
using zem::testing::ScriptedServer;

// Holds a handler until the test lets it go (or a few seconds pass, so a failing test still ends).
// Handlers take it by value: the copies share their signals, and a handler still waking up after
// the test body has ended touches nothing of the test's.
struct Gate {
  Notification arrived;
  Notification release;
  Reply hold(Reply reply) {
    // Tells the test that the request has reached the handler, so a cancel sent after this lands
    // while the answer is outstanding.
    arrived.Notify();
    // The result is ignored: the reply is returned whether the test released the gate or the five
    // seconds ran out.
    release.WaitForNotification(Context().WithTimeout(absl::Seconds(5)));
    return reply;
  }
};

class TransferEngineTest : public ::testing::Test {
 protected:
  ScriptedServer server;
  // Each test gets an engine of its own rather than the process-wide one. Declared after the
  // server, it is destroyed before it.
  std::shared_ptr<TransferEngine> engine = TransferEngine::Create();
};

TEST_F(TransferEngineTest, SendsMethodHeadersAndBodyAndReadsTheWholeAnswer) {
  // Registered without the query: the request for /x?a=1 must still find this reply, while the
  // recorded target keeps the query.
  server.on("PATCH", "/x", Reply::Json(201, R"({"ok":true})"));
  HttpRequest req;
  req.Method = "PATCH";
  req.URL = server.url() + "/x?a=1";
  req.Headers = {"Accept: application/json", "Content-Type: application/json"};
  req.Body = R"({"k":"v"})";
  auto res = engine->Perform(Context(), req);
  ASSERT_TRUE(res.ok()) << res.error().text();
  EXPECT_EQ(res->Status, 201);
  EXPECT_EQ(res->StatusLine, "201 Created");
  EXPECT_EQ(res->Body, R"({"ok":true})");

  RecordedRequest got = server.last();
  EXPECT_EQ(got.method, "PATCH");
  EXPECT_EQ(got.target, "/x?a=1");
  EXPECT_EQ(got.header("accept"), "application/json");
  EXPECT_EQ(got.header("content-type"), "application/json");
  // curl can add "Expect: 100-continue" to a request with a body by itself; none may reach the
  // server.
  EXPECT_EQ(got.header("expect"), "");
  EXPECT_EQ(got.body, R"({"k":"v"})");
}

TEST_F(TransferEngineTest, MethodsWithoutBodies) {
  // POST is in the list because it goes out here with no Body set, and must arrive as an empty
  // body. Each reply carries its method's name, so an answer meant for another method would show.
  for (const char* method : {"GET", "DELETE", "POST"}) {
    server.on(method, "/m", Reply::Json(200, method));
    HttpRequest req;
    req.Method = method;
    req.URL = server.url() + "/m";
    auto res = engine->Perform(Context(), req);
    ASSERT_TRUE(res.ok()) << method << ": " << res.error().text();
    EXPECT_EQ(res->Body, method);
    EXPECT_EQ(server.last().method, method);
    EXPECT_EQ(server.last().body, "");
  }
}

TEST_F(TransferEngineTest, TransportFailuresAreNetworkErrors) {
  // The inner scope ends a server just to learn a port that was in use a moment ago and has now
  // been given up.
  int closed_port;
  {
    ScriptedServer gone;
    closed_port = gone.port();
  }
  // In none of these cases is a request written, so the kind must be Network and not AnswerLost.
  // The file URL must fail too, although curl itself knows that scheme.
  for (std::string url : {"http://127.0.0.1:" + std::to_string(closed_port) + "/",
                          std::string("file:///etc/hostname"), std::string("not a url")}) {
    HttpRequest req;
    req.URL = url;
    auto res = engine->Perform(Context(), req);
    ASSERT_FALSE(res.ok()) << url;
    EXPECT_EQ(res.error().kind, ErrorKind::Network) << url;
    EXPECT_FALSE(res.error().text().empty());
  }
}

TEST_F(TransferEngineTest, CancellingAbandonsARequestTheServerStillHolds) {
  Gate gate;
  server.on("GET", "/slow",
            [gate](const RecordedRequest&) mutable { return gate.hold(Reply::Json(200, "late")); });
  Context ctx;
  std::thread canceller([&] {
    gate.arrived.WaitForNotification(Context().WithTimeout(absl::Seconds(5)));
    ctx.Cancel();
  });
  HttpRequest req;
  req.URL = server.url() + "/slow";
  auto res = engine->Perform(ctx, req);
  // Joined before the first ASSERT, which may leave the function early: destroying a thread that
  // is still joinable terminates the process.
  canceller.join();
  // The server has not answered yet: only the cancel can have ended the call.
  EXPECT_FALSE(gate.release.HasBeenNotified());
  gate.release.Notify();
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error().kind, ErrorKind::Cancelled);
  EXPECT_EQ(res.error().text(), "context canceled");

  // The engine carries on with the next request.
  server.on("GET", "/fast", Reply::Json(200, "ok"));
  req.URL = server.url() + "/fast";
  auto next = engine->Perform(Context(), req);
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(next->Body, "ok");
}

TEST_F(TransferEngineTest, AlreadyEndedContextSendsNothing) {
  Context ctx;
  ctx.Cancel();
  HttpRequest req;
  req.URL = server.url() + "/never";
  auto res = engine->Perform(ctx, req);
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error().kind, ErrorKind::Cancelled);
  EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(TransferEngineTest, TimeLimitsOfContextAndEngine) {
  Gate gate;
  server.on("GET", "/slow",
            [gate](const RecordedRequest&) mutable { return gate.hold(Reply::Json(200, "late")); });
  HttpRequest req;
  req.URL = server.url() + "/slow";

  // 50 ms is far below the engine's default 60 s and the gate's 5 s, so the context's deadline is
  // what ends this call.
  auto by_context = engine->Perform(Context().WithTimeout(absl::Milliseconds(50)), req);
  ASSERT_FALSE(by_context.ok());
  EXPECT_EQ(by_context.error().kind, ErrorKind::DeadlineExceeded);
  EXPECT_EQ(by_context.error().text(), "context deadline exceeded");

  TransferEngine::Options short_limit;
  short_limit.request_timeout = absl::Milliseconds(50);
  auto limited = TransferEngine::Create(short_limit);
  // This context has no deadline, which leaves the engine's own 50 ms limit to end the call. The
  // outcome is a different kind from the one above, though the server behaves the same.
  auto by_engine = limited->Perform(Context(), req);
  // The signal stays set once given, so this one call frees the handlers of both requests.
  gate.release.Notify();
  ASSERT_FALSE(by_engine.ok());
  // The request had gone out whole; the server may have acted on it.
  EXPECT_EQ(by_engine.error().kind, ErrorKind::AnswerLost);
}

// One connection on a loopback socket, handled by `serve` with the accepted socket.
class RawServer {
 public:
  using Socket = testsupport::Socket;

  explicit RawServer(std::function<void(Socket)> serve) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Listening starts before the thread does, so a client may connect as soon as the constructor
    // returns; the connection waits in the backlog until accept takes it.
    EXPECT_EQ(listen(listener_, 1), 0);
    socklen_t len = sizeof addr;
    // The address was bound with port 0, which lets the system pick a free port; this reads back
    // the one it chose.
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this, serve = std::move(serve)] {
      Socket conn = accept(listener_, nullptr, nullptr);
      if (conn == testsupport::kNoSocket) return;
      serve(conn);
      testsupport::CloseSocket(conn);
    });
  }
  ~RawServer() {
    // The listener goes down before the join because the thread may still be blocked in accept,
    // with no client coming.
    shutdown(listener_, testsupport::kShutBoth);
    testsupport::CloseSocket(listener_);
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/compose"; }

  // Reads the request's head and, when `whole`, its body (by its Content-Length) too.
  static void readRequest(Socket conn, bool whole) {
    std::string got;
    char buf[65536];
    size_t head_end = std::string::npos;
    size_t want = 0;
    while (true) {
      if (head_end == std::string::npos) {
        head_end = got.find("\r\n\r\n");
        if (head_end != std::string::npos) {
          auto at = got.find("Content-Length: ");
          // 16 is the length of "Content-Length: ", so the number starts there. Without that
          // header `want` stays 0 and the request ends with its head.
          if (at != std::string::npos) want = std::stoul(got.substr(at + 16));
          if (!whole) return;
        }
      }
      // The 4 covers the blank line that ends the head. With a 100-byte body and head_end at 150,
      // reading goes on until 254 bytes are in.
      if (head_end != std::string::npos && got.size() >= head_end + 4 + want) return;
      const int n = static_cast<int>(recv(conn, buf, sizeof buf, 0));
      // Zero means the client closed its side and a negative value is an error; both end the
      // reading with whatever has arrived.
      if (n <= 0) return;
      got.append(buf, static_cast<size_t>(n));
    }
  }

 private:
  Socket listener_ = testsupport::kNoSocket;
  int port_ = 0;
  std::thread thread_;
};

// Whether the server may have acted is told apart from not reaching it: a request written whole and then
// left without its answer, or with half of it, is AnswerLost; one the server dropped mid-body is not.
TEST(TransferEngineAnswers, ALostAnswerIsToldApartFromARequestThatNeverArrived) {
  struct Case {
    std::string name;
    size_t body_bytes;
    std::function<void(RawServer::Socket)> serve;
    ErrorKind want;
  };
  const Case cases[] = {
      {"no answer at all", 100, [](RawServer::Socket conn) { RawServer::readRequest(conn, true); },
       ErrorKind::AnswerLost},
      {"half an answer", 100,
       [](RawServer::Socket conn) {
         RawServer::readRequest(conn, true);
         // The head promises 40 bytes but 16 follow, so the answer is still 24 bytes short when
         // the connection closes.
         std::string half = "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n{\"status\":\"sent\"";
         send(conn, half.data(), static_cast<int>(half.size()), testsupport::kSendFlags);
       },
       ErrorKind::AnswerLost},
      {"a large body dropped before it was read", 32 << 20,
       [](RawServer::Socket conn) {
         // Returns after the head. The body is 32 << 20 = 33,554,432 bytes, far more than socket
         // buffers normally hold, so the client is still writing when the connection drops.
         RawServer::readRequest(conn, false);
         linger reset{1, 0};  // closing with a reset, as a server that went away
         setsockopt(conn, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset), sizeof reset);
       },
       ErrorKind::Network},
  };
  for (const auto& c : cases) {
    // A RawServer accepts a single connection, so each case needs a new one.
    RawServer raw(c.serve);
    auto engine = TransferEngine::Create();
    HttpRequest req;
    req.Method = "POST";
    req.URL = raw.url();
    req.Body = std::string(c.body_bytes, 'x');
    auto res = engine->Perform(Context(), req);
    ASSERT_FALSE(res.ok()) << c.name;
    EXPECT_EQ(res.error().kind, c.want) << c.name << ": " << res.error().text();
  }
}

TEST_F(TransferEngineTest, StreamsArriveInPiecesAndEndOrCancel) {
  server.on("GET", "/events", Reply::Events({"event: a\n\n", "data: b\n\n"}));
  HttpRequest req;
  req.URL = server.url() + "/events";
  auto opened = engine->Open(Context(), req);
  ASSERT_TRUE(opened.ok()) << opened.error().text();
  auto& stream = **opened;
  EXPECT_EQ(stream.Status(), 200);
  std::string all;
  // How the body is split into pieces is not fixed, so the pieces are joined before comparing.
  // Empty text marks the orderly end and is the loop's only normal way out.
  while (true) {
    auto piece = stream.Read();
    ASSERT_TRUE(piece.ok()) << piece.error().text();
    if (piece->empty()) break;
    all += *piece;
  }
  EXPECT_EQ(all, "event: a\n\ndata: b\n\n");

  // Held open after its one event, the response gives the second Read nothing to return, so that
  // Read can end only through the cancel.
  server.on("GET", "/held", Reply::Events({"data: first\n\n"}, /*hold_open=*/true));
  Context ctx;
  req.URL = server.url() + "/held";
  auto held = engine->Open(ctx, req);
  ASSERT_TRUE(held.ok());
  auto first = (*held)->Read();
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(*first, "data: first\n\n");
  std::thread canceller([ctx] {
    // Gives the main thread time to block in Read before the cancel comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ctx.Cancel();
  });
  auto after = (*held)->Read();
  canceller.join();
  ASSERT_FALSE(after.ok());
  EXPECT_EQ(after.error().kind, ErrorKind::Cancelled);
}

TEST_F(TransferEngineTest, StreamStatusLineCarriesTheReason) {
  server.on("GET", "/events", Reply::Json(503, "busy"));
  HttpRequest req;
  req.URL = server.url() + "/events";
  auto opened = engine->Open(Context(), req);
  // An error status is no transport failure: Open succeeds and leaves the caller to look at
  // Status.
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ((*opened)->Status(), 503);
  EXPECT_EQ((*opened)->StatusLine(), "503 Service Unavailable");
}

}  // namespace
}  // namespace zem::client
