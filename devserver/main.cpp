// zem-devserver: the stand-in mail server for development, demos and tests.
#include <cstdio>
#include <iostream>

#include "devserver/options.h"
#include "devserver/server.h"
#include "platform/stop_requests.h"

namespace {

void line(const std::string& text) {
  std::cout << text << std::endl;  // tools read these lines as they come
}

}  // namespace

// Exits with 2 for a bad command line, 1 when creating, seeding or starting the server fails, and
// 0 after help or a normal stop.
int main(int argc, char** argv) {
  using namespace zem::devserver;
  auto cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!cl) {
    std::cerr << "zem-devserver: " << cl.error().text() << "\n" << Usage();
    return 2;
  }
  if (cl->help) {
    std::cout << Help();
    return 0;
  }
  auto server = Server::Create(cl->server);
  if (!server) {
    std::cerr << "zem-devserver: " << server.error().text() << "\n";
    return 1;
  }
  // Seeding comes before Start, so a failure here ends the program before it reports a listening
  // address.
  if (cl->demo) {
    auto accounts = (*server)->SeedDemo();
    if (!accounts) {
      std::cerr << "zem-devserver: demo data: " << accounts.error().text() << "\n";
      return 1;
    }
    for (const auto& a : *accounts) {
      std::string text = "demo account: " + a.email + " password: " + a.password;
      if (!a.totp_secret.empty()) text += " totp: " + a.totp_secret;
      line(text);
    }
  }
  if (cl->bulk_count > 0) {
    if (auto st = (*server)->SeedBulk(cl->bulk_user, cl->bulk_count); !st) {
      std::cerr << "zem-devserver: --seed-bulk: " << st.error().text() << "\n";
      return 1;
    }
  }
  // Stop requests are taken by the wait below, so every thread the server starts holds them back.
  zem::platform::StopRequests stops;
  // Start returns the port in use, which differs from the requested one when that was 0.
  auto port = (*server)->Start();
  if (!port) {
    std::cerr << "zem-devserver: " << port.error().text() << "\n";
    return 1;
  }
  line("admin token: " + (*server)->AdminToken());
  std::string host =
      cl->server.host.find(':') != std::string::npos ? "[" + cl->server.host + "]" : cl->server.host;
  // Printed only after Start has succeeded, so a tool that waits for this line can take the port
  // from it.
  line("zem-devserver listening on http://" + host + ":" + std::to_string(*port));
  stops.Wait();
  (*server)->Stop();
  return 0;
}
