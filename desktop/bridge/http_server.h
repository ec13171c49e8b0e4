#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/call_tracker.h"
#include "bridge/codec.h"
#include "bridge/event_hub.h"
#include "bridge/limits.h"
#include "bridge/operation_table.h"
#include "core/common/result.h"

namespace zem::bridge {

struct Asset {
  std::string_view data;
  std::string_view content_type;
};

// Finds an embedded interface file by its path without the leading "/" ("index.html").
using AssetLookup = std::function<std::optional<Asset>(std::string_view path)>;

// Serve mode's stand-ins for the native file dialogs (docs/bridge.md).
struct FileTransfer {
  // Turns uploaded files, each stored in a fresh temporary folder, into picked attachments.
  std::function<Result<JSON>(const std::vector<std::string>& paths)> pick;
  // Whether a file may be downloaded: only paths the shell's save dialog handed out.
  std::function<bool(std::string_view path)> downloadable;
  // Where uploads are stored; the system's temporary folder when empty.
  std::string temp_dir;
};

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 7420;  // 0 picks a free port
  std::string token;
  // Every open event stream and kept-alive connection holds one while it lasts; they start as needed.
  int threads = static_cast<int>(kCallThreads);
  std::chrono::milliseconds ping_interval{15000};
  size_t max_body = kMaxBody;
  AssetLookup assets;
  // Content-Security-Policy sent with every asset; empty: none.
  std::string page_policy;
  FileTransfer files;
};

// The bridge over HTTP on a loopback address: calls, cancels, the event stream, file transfer and
// the embedded interface.
class HttpServer {
 public:
  HttpServer(const OperationTable& ops, EventHub& events, ServerOptions options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Opens the listening socket; the port it listens on.
  Result<int> Bind();
  // Serves until Stop; Bind first.
  Status Serve();
  // Bind and Serve on a thread of its own.
  Result<int> Start();
  // Ends the event streams and in-flight calls' contexts, and stops serving.
  void Stop();

  int port() const;
  // http://127.0.0.1:PORT/?token=TOKEN
  std::string URL() const;
  const CallTracker& calls() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Percent-encodes every byte outside the unreserved set (RFC 3986).
std::string PercentEncode(std::string_view s);

}  // namespace zem::bridge
