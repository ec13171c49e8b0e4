#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

// A loopback HTTP server for tests and benches: it records every request and answers what the test
// scripted for its method and path.
namespace zem::testing {

struct RecordedRequest {
  std::string method;
  std::string path;                                // decoded
  std::string target;                              // as sent: escaped path and query
  std::multimap<std::string, std::string> params;  // decoded query
  std::map<std::string, std::string> headers;      // names in lower case
  std::string body;

  std::string header(const std::string& lower_name) const {
    auto it = headers.find(lower_name);
    return it == headers.end() ? std::string() : it->second;
  }
  std::string rawPath() const { return target.substr(0, target.find('?')); }
  std::string rawQuery() const {
    auto q = target.find('?');
    return q == std::string::npos ? std::string() : target.substr(q + 1);
  }
};

struct Reply {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  // Sent as a stream: `chunks` one by one, then the body ends unless `hold_open`, in which case it
  // stays open until the client leaves or the server stops.
  bool stream = false;
  std::vector<std::string> chunks;
  bool hold_open = false;

  static Reply Json(int status, std::string body) { return Reply{status, std::move(body)}; }
  static Reply Bytes(std::string body, std::string type) {
    Reply r{200, std::move(body)};
    r.content_type = std::move(type);
    return r;
  }
  static Reply Events(std::vector<std::string> chunks, bool hold_open = false) {
    Reply r;
    r.content_type = "text/event-stream";
    r.stream = true;
    r.chunks = std::move(chunks);
    r.hold_open = hold_open;
    return r;
  }
};

class ScriptedServer {
 public:
  using Handler = std::function<Reply(const RecordedRequest&)>;

  explicit ScriptedServer(int threads = 16);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }

  // Scripts the answer to METHOD on the decoded PATH (with its leading "/"); unscripted requests
  // get 599 so a test notices them.
  void on(const std::string& method, const std::string& path, Handler handler);
  void on(const std::string& method, const std::string& path, Reply reply);
  // Answers every request that no route matches.
  void otherwise(Reply reply);

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requestsTo(const std::string& path) const;
  RecordedRequest last() const;
  size_t count(const std::string& path) const;

  // Number of streams the server is holding open right now.
  int openStreams() const;

 private:
  Reply answer(const RecordedRequest& req);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool stopping_ = false;
  int open_streams_ = 0;
  std::map<std::pair<std::string, std::string>, Handler> routes_;
  std::optional<Reply> otherwise_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace zem::testing
