// A 100-message page fetched from a loopback server, decoded and handed back through Client::Do;
// the goal is a median under 2 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/accounts/credentials.h"
#include "core/client/client.h"
#include "core/client/scripted_server.h"
#include "core/client/transfer_engine.h"
#include "core/models/mail.h"

namespace {

// Every value comes from the index i, so each run serves and decodes the same bytes and figures
// from two runs can be compared.
std::string pageText(int count) {
  nlohmann::json messages = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    char date[64];
    // The remainders keep each field in range, and days stop at 28. For i = 61 this gives
    // 2025-03-06T13:07:13.257+01:00, 29 characters, well inside the buffer.
    std::snprintf(date, sizeof date, "2025-03-%02dT%02d:%02d:%02d.%03d+01:00", 1 + i % 28, i % 24,
                  (i * 7) % 60, (i * 13) % 60, (i * 37) % 1000);
    // Starts as an explicit array because a default json value is null: an odd i must send [] for
    // its flags, not null.
    nlohmann::json flags = nlohmann::json::array();
    if (i % 2 == 0) flags.push_back("\\Seen");
    messages.push_back({
        {"id", "01HQ" + std::to_string(1000000 + i) + "ZK8M2V"},
        {"uid", 48000 + i},
        {"subject", "Re: Quarterly planning — agenda for the offsite, item " + std::to_string(i)},
        {"from", "Åsa Lindqvist <asa.lindqvist" + std::to_string(i % 9) + "@example.org>"},
        {"to", "Team <team@example.org>"},
        {"date", date},
        {"size", 18000 + i * 211},
        {"flags", flags},
        {"labels", {{{"id", "lbl-1"}, {"name", "Projects"}, {"color", "#3a7bd5"}, {"system", false}}}},
        {"snippet",
         "Thanks all — I’ve attached the draft agenda. Let me know by Friday if anything is missing."},
        {"has_attachments", i % 4 == 0},
        {"message_id", "<" + std::to_string(i) + ".planning@example.org>"},
    });
  }
  return nlohmann::json{
      {"messages", messages}, {"count", 4210}, {"unseen", 12}, {"limit", count}, {"offset", 0}}
      .dump();
}

void BM_MessagePageThroughDo(benchmark::State& state) {
  zem::testing::ScriptedServer server(4);
  const std::string body = pageText(100);
  server.on("GET", "/api/mailboxes/INBOX/messages", zem::testing::Reply::Json(200, body));
  auto store = std::make_shared<zem::accounts::MemoryCredentialStore>();
  store->Save({"opaque-token", "refresh"});
  zem::client::Client client(server.url(), store, zem::client::TransferEngine::Create());
  zem::client::Request req;
  req.Path = "api/mailboxes/INBOX/messages";
  req.Query = {{"limit", {"100"}}, {"offset", {"0"}}};
  const zem::Context ctx;
  for (auto _ : state) {
    // A fresh page each time, so nothing decoded earlier is reused; freeing it at the end of the
    // iteration is timed as well.
    zem::models::MessagePage page;
    zem::Status s = client.Do(ctx, req, page);
    // The 100 must match the count given to pageText above. Checking it makes a page that lost
    // messages fail instead of passing as a fast one.
    if (!s.ok() || page.Messages.size() != 100) {
      state.SkipWithError("fetch failed");
      break;
    }
    benchmark::DoNotOptimize(page);
  }
  state.counters["page_bytes"] = static_cast<double>(body.size());
}
// Wall time, because this thread waits on the server during each call and its CPU time would leave
// that wait out.
BENCHMARK(BM_MessagePageThroughDo)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
