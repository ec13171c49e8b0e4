#include "bridge/http_server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "bridge/body.h"
#include "bridge/http_files.h"
#include "bridge/limits.h"
#include "bridge/token.h"
#include "core/common/http_listen.h"
#include "core/common/http_work_queue.h"

namespace zem::bridge {

namespace {

constexpr const char* kJSONType = "application/json";

// Content set whole would be compressed for every request, brotli at its slowest setting: on loopback that
// cost each call tens of milliseconds and saved nothing. A provider of known length is written as it is.
// `keep` holds whatever `data` points into until the answer is written.
void sendAsIs(httplib::Response& res, std::string_view data, const std::string& type,
              std::shared_ptr<const void> keep = nullptr) {
  res.set_content_provider(
      data.size(), type,
      [data, keep = std::move(keep)](size_t offset, size_t length, httplib::DataSink& sink) {
        return sink.write(data.data() + offset, std::min(length, data.size() - offset));
      });
}

void sendJSON(httplib::Response& res, int status, const JSON& body) {
  res.status = status;
  auto text = std::make_shared<const std::string>(DumpJSON(body));
  sendAsIs(res, *text, kJSONType, text);
}

void sendError(httplib::Response& res, int status, std::string_view text) {
  sendJSON(res, status, JSON{{"error", text}});
}

// "[::1]" and "::1" both name the IPv6 loopback; sockets want it bare.
std::string bareHost(const std::string& host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
  return host;
}

}  // namespace

std::string PercentEncode(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

struct HttpServer::Impl {
  const OperationTable& ops;
  EventHub& events;
  ServerOptions options;
  WideBacklogServer server;
  CallTracker tracker;
  Context base;  // ends every call's context at Stop
  std::thread thread;
  std::atomic<bool> serve_called{false};
  std::atomic<bool> serve_returned{false};
  std::atomic<bool> stopped{false};
  std::atomic<int> port{0};
  std::set<std::string, std::less<>> allowed_hosts;

  std::mutex streams_mu;
  std::set<std::shared_ptr<EventHub::Stream>> streams;

  Impl(const OperationTable& o, EventHub& e, ServerOptions opts)
      : ops(o), events(e), options(std::move(opts)) {}

  bool authorised(const httplib::Request& req) const {
    if (req.has_header("X-Zem-Token")) return TokensEqual(req.get_header_value("X-Zem-Token"), options.token);
    if ((req.method == "GET" || req.method == "HEAD") && req.has_param("token"))
      return TokensEqual(req.get_param_value("token"), options.token);
    return false;
  }

  httplib::Server::HandlerResponse gate(const httplib::Request& req, httplib::Response& res) {
    // Only loopback names: a page on another site cannot reach us by rebinding its own name.
    if (!allowed_hosts.contains(req.get_header_value("Host"))) {
      sendError(res, 403, "This address is not allowed.");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.path.starts_with("/bridge/") && !authorised(req)) {
      sendError(res, 401, "The bridge token is missing or wrong.");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  }

  void call(const httplib::Request& req, httplib::Response& res) {
    std::string name = req.matches[1];
    if (!ops.Has(name)) {
      sendError(res, 404, "no operation named " + name);
      return;
    }
    auto scope = tracker.Begin(req.get_header_value("X-Zem-Call-Id"), base);
    CallResult r = ops.CallWithBody(name, req.body, scope->context());
    switch (r.status) {
      case CallStatus::Ok:
        sendJSON(res, 200, JSON{{"result", std::move(r.result)}});
        break;
      case CallStatus::Failed:
        sendError(res, 200, r.error);
        break;
      case CallStatus::BadArguments:
        sendError(res, 400, r.error);
        break;
      case CallStatus::NotFound:
        sendError(res, 404, r.error);
        break;
      case CallStatus::TooLarge:
        sendError(res, 413, r.error);
        break;
    }
  }

  void eventStream(httplib::Response& res) {
    auto stream = events.Open();
    {
      std::lock_guard lock(streams_mu);
      streams.insert(stream);
    }
    res.set_header("Cache-Control", "no-cache");
    auto ping = options.ping_interval;
    res.set_chunked_content_provider(
        "text/event-stream",
        [stream, ping](size_t, httplib::DataSink& sink) {
          std::string chunk;
          if (auto event = stream->Next(ping)) {
            chunk = FormatEventStreamMessage(*event);
          } else if (stream->Closed()) {
            sink.done();
            return true;
          } else {
            chunk = ": ping\n\n";
          }
          return sink.is_writable() && sink.write(chunk.data(), chunk.size());
        },
        [this, stream](bool) {
          events.Close(stream);
          std::lock_guard lock(streams_mu);
          streams.erase(stream);
        });
  }

  void asset(const httplib::Request& req, httplib::Response& res) {
    std::string path = req.path.substr(1);
    if (path.empty() || path.ends_with('/')) path += "index.html";
    std::optional<Asset> found = options.assets ? options.assets(path) : std::nullopt;
    if (!found) {
      res.status = 404;
      res.set_content("Not found", "text/plain; charset=utf-8");
      return;
    }
    if (!options.page_policy.empty()) res.set_header("Content-Security-Policy", options.page_policy);
    res.set_header("X-Content-Type-Options", "nosniff");
    sendAsIs(res, found->data, std::string(found->content_type));
  }

  void routes() {
    server.set_pre_routing_handler([this](const auto& req, auto& res) { return gate(req, res); });
    server.Post(R"(/bridge/call/([^/]+))", [this](const auto& req, auto& res) { call(req, res); });
    server.Post(R"(/bridge/cancel/([^/]+))", [this](const auto& req, auto& res) {
      tracker.Cancel(req.matches[1].str());
      res.status = 204;
    });
    server.Get("/bridge/events", [this](const auto&, auto& res) { eventStream(res); });
    server.Post("/bridge/files/pick", [this](const auto& req, auto& res) {
      auto [status, body] = UploadForPick(req, options.files);
      sendJSON(res, status, body);
    });
    server.Get("/bridge/files/download",
               [this](const auto& req, auto& res) { ServeDownload(req, res, options.files); });
    auto nothing = [](const auto&, auto& res) { sendError(res, 404, "Not found."); };
    server.Get(R"(/bridge/.*)", nothing);
    server.Post(R"(/bridge/.*)", nothing);
    server.Get(R"(/.*)", [this](const auto& req, auto& res) { asset(req, res); });
  }
};

HttpServer::HttpServer(const OperationTable& ops, EventHub& events, ServerOptions options)
    : impl_(std::make_unique<Impl>(ops, events, std::move(options))) {
  impl_->base = Context::Background().WithCancel();
  int threads = impl_->options.threads;
  impl_->server.new_task_queue = [threads] {
    return new HttpWorkQueue(static_cast<size_t>(threads), kIdleThreadExit);
  };
  // Without it a reused connection waits out Nagle's delay on every call.
  impl_->server.set_tcp_nodelay(true);
  impl_->server.set_payload_max_length(impl_->options.max_body);
  // The library answers a body over the limit, and an exception, without a text of its own.
  impl_->server.set_error_handler(httplib::Server::HandlerWithResponse(
      [max = impl_->options.max_body](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty() || res.content_provider_ || res.status != 413)
          return httplib::Server::HandlerResponse::Unhandled;
        // An upload's refusal is shown to the user as it is.
        sendError(res, 413,
                  req.path == "/bridge/files/pick"
                      ? "These files are too large to attach: at most " + SizeText(max) + " at once."
                      : TooLargeText(max));
        return httplib::Server::HandlerResponse::Handled;
      }));
  impl_->server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        sendError(res, 500, "The request could not be answered.");
      });
  // The library's default adds SO_REUSEPORT, which lets a second instance share the port and
  // take some of the first one's requests.
  impl_->server.set_socket_options([](socket_t sock) {
    int yes = 1;
#ifdef _WIN32
    // Windows' SO_REUSEADDR would let another program take over the port; this forbids sharing it.
    setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
#else
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
  });
  // The page's address may hold the token until the page has read it; no request the page makes may
  // carry that address along, whatever a mail asks for.
  impl_->server.set_default_headers({{"Referrer-Policy", "no-referrer"}});
  impl_->routes();
}

HttpServer::~HttpServer() {
  Stop();
}

Result<int> HttpServer::Bind() {
  std::string host = bareHost(impl_->options.host);
  int port = impl_->options.port;
  if (port == 0) {
    port = impl_->server.bind_to_any_port(host);
    if (port <= 0) return Error::Failed("cannot listen on " + impl_->options.host);
  } else if (!impl_->server.bind_to_port(host, port)) {
    return Error::Failed("cannot listen on " + impl_->options.host + ":" + std::to_string(port));
  }
  if (!impl_->server.WidenBacklog())
    return Error::Failed("cannot listen on " + impl_->options.host + ":" + std::to_string(port));
  impl_->port = port;
  // Appending rather than "literal" + temporary keeps GCC 12 free of a false -Wrestrict alarm.
  std::string p = ":";
  p += std::to_string(port);
  impl_->allowed_hosts = {"127.0.0.1" + p, "localhost" + p, "[::1]" + p};
  return port;
}

Status HttpServer::Serve() {
  impl_->serve_called = true;
  Status result;
  if (!impl_->stopped && !impl_->server.listen_after_bind())
    result = Error::Failed("the server stopped with an error");
  impl_->serve_returned = true;
  return result;
}

Result<int> HttpServer::Start() {
  auto port = Bind();
  if (!port.ok()) return port;
  impl_->thread = std::thread([this] { (void)Serve(); });
  return port;
}

void HttpServer::Stop() {
  impl_->stopped = true;
  impl_->base.Cancel();
  {
    std::lock_guard lock(impl_->streams_mu);
    for (const auto& s : impl_->streams) impl_->events.Close(s);
  }
  if (impl_->serve_called) {
    // stop() does nothing until the accept loop runs, which would leave Serve serving.
    while (!impl_->server.is_running() && !impl_->serve_returned)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

int HttpServer::port() const {
  return impl_->port;
}

std::string HttpServer::URL() const {
  std::string host = bareHost(impl_->options.host);
  std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : "127.0.0.1";
  return "http://" + shown + ":" + std::to_string(impl_->port) + "/?token=" + impl_->options.token;
}

const CallTracker& HttpServer::calls() const {
  return impl_->tracker;
}

}  // namespace zem::bridge
