#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <absl/time/time.h>

#include "core/common/context.h"
#include "core/common/result.h"

// The process's HTTP transport: one network thread drives a curl multi handle, so connections are
// reused across every client and a cancelled call is dropped at once. Transport failures come back as
// ErrorKind::Network errors whose text is curl's, or ErrorKind::AnswerLost once the whole request was
// written (the server may have acted on it); an ended context gives the context's own error.
namespace zem::client {

struct HttpRequest {
  std::string Method = "GET";
  std::string URL;
  std::vector<std::string> Headers;  // "Name: value"
  std::optional<std::string> Body;
  // A long-lived response read piece by piece: no overall time limit, only the connect time-out and
  // the low-speed limit, so a stalled connection is still noticed.
  bool Stream = false;
};

struct HttpResponse {
  int Status = 0;
  std::string StatusLine;  // the code and its reason text, such as "503 Service Unavailable"
  std::string Body;
};

struct Transfer;
struct EngineCore;

// The body of an accepted streaming response. Dropping it abandons the transfer.
class ResponseStream {
 public:
  ~ResponseStream();
  ResponseStream(const ResponseStream&) = delete;
  ResponseStream& operator=(const ResponseStream&) = delete;

  int Status() const { return status_; }
  const std::string& StatusLine() const { return status_line_; }
  // The next piece of the body; empty text at the orderly end of the body.
  Result<std::string> Read();

 private:
  friend class TransferEngine;
  ResponseStream(std::shared_ptr<Transfer> t, std::weak_ptr<EngineCore> core, Context ctx,
                 Context::Registration reg);
  std::shared_ptr<Transfer> t_;
  std::weak_ptr<EngineCore> core_;
  Context ctx_;
  Context::Registration reg_;
  int status_ = 0;
  std::string status_line_;
};

class TransferEngine {
 public:
  struct Options {
    absl::Duration request_timeout = absl::Seconds(60);
    absl::Duration connect_timeout = absl::Seconds(30);
    // A stream whose speed stays below this many bytes a second for low_speed_time is dropped.
    long low_speed_limit = 1;
    absl::Duration low_speed_time = absl::Seconds(180);
  };

  static std::shared_ptr<TransferEngine> Create();
  static std::shared_ptr<TransferEngine> Create(Options options);
  // The engine every client shares unless it was given its own.
  static std::shared_ptr<TransferEngine> Process();

  ~TransferEngine();
  TransferEngine(const TransferEngine&) = delete;
  TransferEngine& operator=(const TransferEngine&) = delete;

  const Options& options() const { return options_; }

  // Sends the request and reads the whole answer, whatever its status.
  Result<HttpResponse> Perform(const Context& ctx, HttpRequest request);
  // Sends the request and returns once the answer's status and headers have arrived.
  Result<std::unique_ptr<ResponseStream>> Open(const Context& ctx, HttpRequest request);

 private:
  explicit TransferEngine(Options options);
  Result<std::shared_ptr<Transfer>> start(const Context& ctx, HttpRequest request,
                                          Context::Registration& reg);

  Options options_;
  std::shared_ptr<EngineCore> core_;
  std::thread thread_;
};

}  // namespace zem::client
