// The service as the page meets it: calls over the bridge's HTTP transport into a real MailService, with
// the stand-in server on loopback behind it; and the memory of the serve-mode program at rest.
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "bridge/event_hub.h"
#include "bridge/http_server.h"
#include "bridge/operation_table.h"
#include "bridge/service_operations.h"
#include "devserver/server.h"
#include "mailservice/mail_service.h"
#include "platform/shell_serve.h"

extern char** environ;

namespace {

// Shared by the in-process HTTP server, the started program, which gets it in its environment, and
// the clients of both.
const std::string kToken(64, 'b');
const std::string kEmail = "bench@zem.example";
const std::string kPassword = "pw-bench";

// A stand-in server holding one user with a well-filled inbox. Made once per program run.
struct Backend {
  // Holds the data folders of Served and of the started program; removed with everything in it by
  // the destructor.
  std::string dir;
  std::unique_ptr<zem::devserver::Server> server;
  int port = 0;
  // A constructor can't return an error, so a failed step leaves its text here and stops. Users
  // must test it before they use the other fields.
  std::string error;

  Backend() {
    char tmpl[] = "/tmp/zem-bench-service-XXXXXX";
    if (!mkdtemp(tmpl)) {
      error = "no temporary folder";
      return;
    }
    dir = tmpl;
    zem::devserver::ServerOptions o;
    o.port = 0;
    o.ticker = false;
    auto s = zem::devserver::Server::Create(o);
    if (!s.ok()) {
      error = s.error().text();
      return;
    }
    server = std::move(s).value();
    zem::devserver::NewUser u{"bench", kEmail, kPassword, "Bench User", "", "Zem Labs", false};
    if (auto created = server->CreateUser(u); !created.ok()) {
      error = created.error().text();
      return;
    }
    // Gives the 50-row listing a large mailbox to take its page from.
    if (auto seeded = server->SeedBulk(kEmail, 5000); !seeded.ok()) {
      error = seeded.error().text();
      return;
    }
    auto p = server->Start();
    if (!p.ok()) {
      error = p.error().text();
      return;
    }
    port = *p;
    // A server stopped before its accept loop begins can hang; wait for its first answer.
    httplib::Client probe("127.0.0.1", port);
    // Any HTTP answer ends the wait, even a refusal for lack of a sign-in. The pauses add up to 2
    // seconds at most.
    for (int i = 0; i < 200 && !probe.Get("/api/auth/me"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~Backend() {
    if (server) server->Stop();
    // The overload with an error code doesn't throw when the folder can't be removed, which
    // matters in a destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
};

Backend& backend() {
  // Built at the first call and then shared, so a run whose filter selects no benchmark that needs
  // the server doesn't pay for seeding it.
  static Backend b;
  return b;
}

// MailService signed in to the backend, its operations served by the bridge's HTTP transport.
struct Served {
  // The order of the members matters. They are destroyed from last to first, so the HTTP server
  // goes before the service, operations and events it was built on.
  zem::bridge::EventHub events;
  zem::bridge::OperationTable operations;
  std::shared_ptr<zem::platform::ServeShell> shell;
  std::unique_ptr<zem::mailservice::MailService> service;
  std::unique_ptr<zem::bridge::HttpServer> http;
  int port = 0;
  std::string error;

  explicit Served(const Backend& b) {
    setenv("ZEM_MAIL_DATA_DIR", (b.dir + "/data").c_str(), 1);
    // The callback captures this, so a Served must stay where it was built and must not be moved.
    shell = std::make_shared<zem::platform::ServeShell>(
        [this](std::string_view name, const zem::bridge::JSON& payload) { events.Emit(name, payload); });
    zem::mailservice::Platform platform;
    platform.shell = shell;
    auto svc = zem::mailservice::NewMailService(std::move(platform));
    if (!svc.ok()) {
      error = svc.error().text();
      return;
    }
    service = std::move(svc).value();
    auto signed_in = service->SignIn(zem::Context(), b.url(), kEmail, kPassword);
    if (!signed_in.ok()) {
      error = signed_in.error().text();
      return;
    }
    // The table is filled before the HTTP server starts to take calls.
    zem::bridge::AddServiceOperations(operations, *service);
    zem::bridge::ServerOptions options;
    options.port = 0;
    options.token = kToken;
    http = std::make_unique<zem::bridge::HttpServer>(operations, events, options);
    auto p = http->Start();
    if (!p.ok()) {
      error = p.error().text();
      return;
    }
    port = *p;
  }
};

// Posts one call per iteration on a kept-alive connection.
void RoundTrips(benchmark::State& state, const std::string& operation, const std::string& body) {
  Backend& b = backend();
  if (!b.error.empty()) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  // Made anew each time the library calls the function; the sign-in happens before the loop and is
  // not timed.
  Served served(b);
  if (!served.error.empty()) {
    state.SkipWithError(served.error.c_str());
    return;
  }
  httplib::Client client("127.0.0.1", served.port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  client.set_default_headers({{"X-Zem-Token", kToken}});
  size_t bytes = 0;
  for (auto _ : state) {
    auto res = client.Post("/bridge/call/" + operation, body, "application/json");
    if (!res || res->status != 200) {
      state.SkipWithError(res ? ("the call failed: " + res->body).c_str() : "no answer");
      break;
    }
    // The size of the last answer, reported beside the times.
    bytes = res->body.size();
    benchmark::DoNotOptimize(res->body);
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}

// Goal: a median under 0.3 ms. The operation needs no server.
void BM_SearchChipsRoundTrip(benchmark::State& state) {
  RoundTrips(state, "SearchChips", "[]");
}
// Real time is used because the work is done on server threads while this one waits, which its own
// CPU time would not show. Five repetitions give the median that the goal speaks of.
BENCHMARK(BM_SearchChipsRoundTrip)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// Goal: a median under 15 ms for a 50-row page: bridge, service, stand-in server and back.
void BM_InboxListRoundTrip(benchmark::State& state) {
  RoundTrips(state, "List", R"([{"kind":"inbox"},0,50])");
}
BENCHMARK(BM_InboxListRoundTrip)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

long residentKB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // The 6 skips "VmRSS:", and strtol skips the blanks and stops at the unit: "VmRSS:   28672 kB"
    // gives 28672. The result is -1 when the file or the line is missing.
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// Goal: under 30 MB. The serve-mode program, signed in through ZEM_DEV_LOGIN, left alone for a while
// with its event stream open.
void BM_ServeIdleMemory(benchmark::State& state) {
  Backend& b = backend();
  if (!b.error.empty()) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  for (auto _ : state) {
    std::string data = b.dir + "/serve-data";
    std::string out = b.dir + "/serve.out";
    // The whole environment of the started program; nothing is inherited from this one.
    std::vector<std::string> env_text = {"ZEM_MAIL_DATA_DIR=" + data, "ZEM_BRIDGE_TOKEN=" + kToken,
                                         "ZEM_DEV_LOGIN=" + kEmail + ":" + kPassword + "@" + b.url(),
                                         "HOME=" + b.dir, "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    // The pointers lead into the strings of env_text, which must stay unchanged until posix_spawn
    // has returned. The same holds for argv and args_text.
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = ZEM_MAIL_PROGRAM;
    std::vector<std::string> args_text = {program, "--serve", "--addr", "127.0.0.1:0"};
    std::vector<char*> argv;
    for (auto& a : args_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to a file, from which the loop below reads the chosen port. Truncating
    // it removes a line left by an earlier run, whose port would be wrong.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      state.SkipWithError("zem-mail could not be started");
      return;
    }

    // The port from the printed line, then the signed-in state over the bridge.
    int port = 0;
    bool signed_in = false;
    // At most 600 pauses of 50 ms, so about 30 seconds. Rounds look for the port until it is
    // known, and later rounds ask for the state.
    for (int i = 0; i < 600 && !signed_in; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (port == 0) {
        std::ifstream f(out);
        std::string line;
        std::getline(f, line);
        auto at = line.find("http://127.0.0.1:");
        if (at != std::string::npos) port = std::atoi(line.c_str() + at + 17);
        continue;
      }
      httplib::Client c("127.0.0.1", port);
      c.set_default_headers({{"X-Zem-Token", kToken}});
      auto res = c.Post("/bridge/call/State", "[]", "application/json");
      // An answer alone is not enough: the wait goes on until "current" holds an object.
      signed_in = res && res->status == 200 && res->body.find("\"current\":{") != std::string::npos;
    }
    if (!signed_in) {
      kill(pid, SIGTERM);
      // Collects the ended process, so that it is gone before the folder it writes to is removed.
      waitpid(pid, nullptr, 0);
      state.SkipWithError("zem-mail did not sign in");
      return;
    }
    // Lets the work of starting up and signing in die down, so that the figure is that of a
    // program at rest.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // Read before the signal, while the process still has its entry under /proc.
    long kb = residentKB(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    state.counters["rss_MB"] = static_cast<double>(kb) / 1024.0;
  }
}
// One iteration is fixed because each one starts a program and waits for seconds; the library
// would otherwise choose the number itself.
BENCHMARK(BM_ServeIdleMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
