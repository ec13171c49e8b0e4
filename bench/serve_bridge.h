#pragma once

#include <httplib.h>

#include <string>

#include "bridge/event_hub.h"
#include "bridge/http_server.h"
#include "bridge/operation_table.h"

// Serve mode's HTTP transport over a bench's operations on a free loopback port, and clients of it that
// carry its token.
//
//   ServeBridge serve(ops);
//   if (!serve.port().ok()) return state.SkipWithError(serve.port().error().message.c_str());
//   httplib::Client client = serve.client();
class ServeBridge {
 public:
  explicit ServeBridge(const zem::bridge::OperationTable& ops)
      : server_(ops, events_, options()), port_(server_.Start()) {}

  // Where it listens, or why it does not.
  const zem::Result<int>& port() const { return port_; }
  // A client of one connection at a time, sending the token with every request.
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", *port_);
    c.set_default_headers({{"X-Zem-Token", kToken}});
    return c;
  }

 private:
  inline static const std::string kToken = std::string(64, 'b');

  static zem::bridge::ServerOptions options() {
    zem::bridge::ServerOptions o;
    o.port = 0;
    o.token = kToken;
    return o;
  }

  zem::bridge::EventHub events_;
  zem::bridge::HttpServer server_;
  zem::Result<int> port_;
};
