/*
 * Serves scripted HTTP replies on a loopback port from a background thread. One handler takes
 * every path: it copies the request into a record, stores it, looks up the reply by method and
 * path, and sends it whole or as chunks. Handler threads and the test share the routes, the
 * records and the stream state under one mutex.
 */
#include "core/client/scripted_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace zem::testing {

ScriptedServer::ScriptedServer(int threads) : server_(std::make_unique<httplib::Server>()) {
  auto& svr = *server_;
  // A stream held open occupies its pool thread until it ends, so `threads` also bounds how many
  // can be open while other requests are still served.
  svr.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  svr.set_tcp_nodelay(true);
  svr.set_keep_alive_timeout(1);
  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec;
    rec.method = req.method;
    rec.path = req.path;
    rec.target = req.target;
    for (const auto& [k, v] : req.params) rec.params.emplace(k, v);
    for (const auto& [k, v] : req.headers) {
      std::string name = k;
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      // One value per name: of a repeated header the last one stays.
      rec.headers[name] = v;
    }
    rec.body = req.body;
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Stored before the reply is made, so a client that has its answer can already find the
      // request here, an unscripted one included.
      requests_.push_back(rec);
    }
    Reply reply = answer(rec);
    res.status = reply.status;
    if (!reply.stream) {
      res.set_content(reply.body, reply.content_type);
      return;
    }
    // The reply is captured by copy because the provider runs after this handler has returned.
    res.set_chunked_content_provider(reply.content_type, [this, reply](size_t, httplib::DataSink& sink) {
      for (const auto& chunk : reply.chunks) {
        if (!sink.write(chunk.data(), chunk.size())) return false;
      }
      if (!reply.hold_open) {
        sink.done();
        return true;
      }
      std::unique_lock<std::mutex> lock(mu_);
      // Counted only after all the chunks are written.
      ++open_streams_;
      cv_.notify_all();
      while (!stopping_ && sink.is_writable()) cv_.wait_for(lock, std::chrono::milliseconds(20));
      --open_streams_;
      cv_.notify_all();
      // False drops the connection without the closing chunk, so the client does not see a normal
      // end.
      return false;
    });
  };
  const std::string any = ".*";
  svr.Get(any, handle);
  svr.Post(any, handle);
  svr.Put(any, handle);
  svr.Patch(any, handle);
  svr.Delete(any, handle);
  port_ = svr.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("scripted server: no port");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() before the accept loop runs would be lost.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ScriptedServer::~ScriptedServer() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Set before the join: a held stream leaves its loop on this flag, and its pool thread would
    // otherwise stay busy.
    stopping_ = true;
  }
  cv_.notify_all();
  server_->stop();
  thread_.join();
}

void ScriptedServer::on(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(mu_);
  // Scripting the same method and path again replaces the earlier answer.
  routes_[{method, path}] = std::move(handler);
}

void ScriptedServer::on(const std::string& method, const std::string& path, Reply reply) {
  on(method, path, [reply](const RecordedRequest&) { return reply; });
}

Reply ScriptedServer::answer(const RecordedRequest& req) {
  // The handler is copied out and runs without the lock, so it may itself call on() or requests().
  Handler handler;
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = routes_.find({req.method, req.path});
    if (it != routes_.end()) handler = it->second;
    if (!handler && otherwise_) return *otherwise_;
  }
  if (!handler) return Reply::Json(599, R"({"error":"unscripted request"})");
  return handler(req);
}

void ScriptedServer::otherwise(Reply reply) {
  std::lock_guard<std::mutex> lock(mu_);
  otherwise_ = std::move(reply);
}

std::vector<RecordedRequest> ScriptedServer::requests() const {
  std::lock_guard<std::mutex> lock(mu_);
  return requests_;
}

std::vector<RecordedRequest> ScriptedServer::requestsTo(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<RecordedRequest> out;
  for (const auto& r : requests_) {
    // Matches the decoded path whatever the method.
    if (r.path == path) out.push_back(r);
  }
  return out;
}

RecordedRequest ScriptedServer::last() const {
  std::lock_guard<std::mutex> lock(mu_);
  return requests_.empty() ? RecordedRequest{} : requests_.back();
}

size_t ScriptedServer::count(const std::string& path) const {
  return requestsTo(path).size();
}

int ScriptedServer::openStreams() const {
  std::lock_guard<std::mutex> lock(mu_);
  return open_streams_;
}

}  // namespace zem::testing
