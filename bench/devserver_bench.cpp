// Speed of the stand-in server over 100,000 messages: a 50-message page (goal: under 20 ms) and a
// free-text search (goal: under 50 ms), each measured end to end over HTTP on loopback.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "devserver/server.h"

namespace {

using zem::devserver::Server;

struct Fixture {
  std::unique_ptr<Server> server;
  std::unique_ptr<httplib::Client> client;
  httplib::Headers auth;
};

// Built on the first call and shared by all the benchmarks, so the 100,000 messages are seeded
// once even though the library may run a benchmark function several times to settle its iteration
// count. The object is never deleted, so server and client last until the process ends.
Fixture& fixture() {
  static Fixture* f = [] {
    auto* fx = new Fixture();
    zem::devserver::ServerOptions o;
    o.port = 0;
    o.ticker = false;
    // One login serves the whole run and get never renews the token, so it has to outlast all the
    // benchmarks.
    o.token_ttl = absl::Hours(24);
    auto s = Server::Create(o);
    if (!s.ok()) {
      std::fprintf(stderr, "server: %s\n", s.error().text().c_str());
      std::exit(1);
    }
    fx->server = std::move(*s);
    (void)fx->server->CreateUser(
        {"bench", "bench@zem.example", "bench-pass", "Bench", "", "Zem Labs", false});
    // The user is created first, since seeding names it by address. No benchmark state is at hand
    // here to report a failure, so the process exits.
    if (auto st = fx->server->SeedBulk("bench@zem.example", 100000); !st.ok()) {
      std::fprintf(stderr, "seed: %s\n", st.error().text().c_str());
      std::exit(1);
    }
    auto port = fx->server->Start();
    fx->client = std::make_unique<httplib::Client>("127.0.0.1", *port);
    // Reusing one connection keeps its setup out of each measured request.
    fx->client->set_keep_alive(true);
    auto r = fx->client->Post("/api/auth/login", R"({"username":"bench","password":"bench-pass"})",
                              "application/json");
    std::string token = nlohmann::json::parse(r->body)["token"];
    fx->auth = {{"Authorization", "Bearer " + token}};
    return fx;
  }();
  return *f;
}

void get(benchmark::State& state, const std::string& path) {
  // Called before the loop, where timing begins, so building the fixture stays out of the first
  // benchmark's figures.
  Fixture& f = fixture();
  for (auto _ : state) {
    auto r = f.client->Get(path.c_str(), f.auth);
    if (!r || r->status != 200) {
      state.SkipWithError("request failed");
      return;
    }
    benchmark::DoNotOptimize(r->body.data());
  }
}

void BM_InboxFirstPage(benchmark::State& state) {
  get(state, "/api/mailboxes/INBOX/messages?limit=50&offset=0");
}
void BM_InboxFirstPageWithPeer(benchmark::State& state) {
  get(state, "/api/mailboxes/INBOX/messages?limit=50&offset=0&peer=Sent");
}
// The same request as the first page but for the offset, so the gap between the two is the cost of
// reaching row 50,000.
void BM_InboxDeepPage(benchmark::State& state) {
  get(state, "/api/mailboxes/INBOX/messages?limit=50&offset=50000");
}
void BM_SearchOneWord(benchmark::State& state) {
  get(state, "/api/search?q=budget&limit=50&offset=0");
}
void BM_SearchTwoWords(benchmark::State& state) {
  get(state, "/api/search?q=budget%20review&limit=50&offset=0");
}
// The query decodes to "invoice is:unread", a free word combined with an operator.
void BM_SearchWordAndOperator(benchmark::State& state) {
  get(state, "/api/search?q=invoice%20is%3Aunread&limit=50&offset=0");
}

BENCHMARK(BM_InboxFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InboxFirstPageWithPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InboxDeepPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchOneWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchWordAndOperator)->Unit(benchmark::kMillisecond);

}  // namespace
