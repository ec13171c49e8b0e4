/*
 * Checks the demo data at two levels. The fixture tests seed an in-process server through
 * SeedDemo, keep the accounts it returns and use their passwords to read the seeded data back over
 * HTTP. The program tests run the binary at ZEM_DEVSERVER_PATH instead: one collects the whole
 * output of runs that exit by themselves, the other forks a server, reads its port from a pipe,
 * sends it requests and stops it with SIGTERM.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>

#include "devserver/crypto.h"
#include "devserver/test_fixture.h"
#include "devserver/tokens.h"

namespace zem::devserver::testing {
namespace {

class DemoTest : public DevServerTest {
 protected:
  // Seeding runs before every test. A failed ASSERT here keeps the test body from running, so the
  // bodies can index accounts_ without checking it again.
  void SetUp() override {
    DevServerTest::SetUp();
    auto accounts = server_->SeedDemo();
    ASSERT_TRUE(accounts.ok()) << accounts.error().text();
    accounts_ = *accounts;
  }
  std::vector<DemoAccount> accounts_;
};

TEST_F(DemoTest, SeedsAnOrganisationWithMailCalendarAndDiscussions) {
  ASSERT_GE(accounts_.size(), 3u);
  int with_code = 0;
  // Each comparison adds 0 or 1. Exactly one account must carry a secret, which also gives the
  // login test below something to loop over.
  for (const auto& a : accounts_) with_code += !a.totp_secret.empty();
  EXPECT_EQ(with_code, 1);

  Session s = signIn(accounts_[0].email, accounts_[0].password);
  ASSERT_FALSE(s.token.empty());
  int64_t total = 0;
  Json boxes = body(get("/api/mailboxes", s.token));
  for (const auto& m : boxes["mailboxes"]) total += m["total"].get<int64_t>();
  EXPECT_GE(total, 250);
  EXPECT_LE(total, 400);
  Json sent = body(get("/api/mailboxes/Sent/messages?limit=1", s.token));
  EXPECT_GT(sent["count"], 50);

  // A page of 50 entries comes back only if INBOX holds at least that many, so this also sets a
  // lower bound on the seeded inbox.
  Json inbox = body(get("/api/mailboxes/INBOX/messages?limit=50&offset=0&peer=Sent", s.token));
  EXPECT_EQ(inbox["messages"].size(), 50u);
  EXPECT_FALSE(inbox["related"].empty());

  Json labels = body(get("/api/labels", s.token))["labels"];
  int smart = 0;
  for (const auto& l : labels) {
    // Only labels with a query key are counted, and each must report a total above 0, so a seeded
    // query that matches nothing fails here.
    if (l.contains("query")) {
      ++smart;
      EXPECT_GT(l["total"], 0) << l.dump();
    }
  }
  EXPECT_EQ(smart, 2);

  Json hits = body(get("/api/search?q=has:attachment&limit=50", s.token));
  // The types are read from each hit fetched in full under INBOX, not from the search result. The
  // set folds repeats together, and all three types must turn up within the first 50 hits.
  std::set<std::string> types;
  for (const auto& m : hits["messages"]) {
    Json full = body(get("/api/mailboxes/INBOX/messages/" + m["id"].get<std::string>(), s.token));
    for (const auto& a : full["attachments"]) types.insert(a["content_type"]);
  }
  EXPECT_TRUE(types.count("image/png") && types.count("application/pdf") && types.count("text/plain"));

  // The range is written out rather than taken from clock_, so at least seven seeded events have
  // to fall between 2 and 9 March 2026.
  Json week = body(get("/api/calendar/events?from=2026-03-02T00:00:00Z&to=2026-03-09T00:00:00Z", s.token));
  EXPECT_GE(week["events"].size(), 7u);
  bool link = false;
  for (const auto& e : week["events"]) {
    // One event with both an https location and invitees is enough; value() gives an empty text
    // for events without a location.
    link |= e.value("location", "").starts_with("https://") && e.contains("invitees");
  }
  EXPECT_TRUE(link);

  Json discussions = body(get("/api/discussions?limit=20&inbox=true", s.token))["discussions"];
  EXPECT_EQ(discussions.size(), 3u);
  // The directory is the whole organisation: every demo account, the one signed in too.
  EXPECT_EQ(body(get("/api/org/directory", s.token))["entries"].size(), accounts_.size());

  Json people = body(get("/api/people/lena@northwind.example", s.token));
  EXPECT_EQ(people["company_info"]["name"], "Northwind Traders");
  auto avatar = get("/api/people/lena@northwind.example/avatar", s.token);
  // These eight bytes are the PNG signature, so an error body or another image format fails.
  EXPECT_EQ(avatar->body.substr(0, 8), "\x89PNG\r\n\x1a\n");
}

// The client knows these colour names; any other shows as no colour at all.
TEST_F(DemoTest, LabelsAndEventsUseTheClientsColourNames) {
  const std::set<std::string> known = {"blue",    "violet", "rose",   "amber",
                                       "emerald", "teal",   "orange", "slate"};
  Session s = signIn(accounts_[0].email, accounts_[0].password);
  Json labels = body(get("/api/labels", s.token))["labels"];
  ASSERT_FALSE(labels.empty());
  int coloured = 0;
  for (const auto& l : labels) {
    // A label may go without a colour, so it is skipped; the count afterwards keeps the loop from
    // passing with next to nothing checked. Events have no such exception, since an empty colour
    // is not in the set.
    if (l.value("color", "").empty()) continue;
    ++coloured;
    EXPECT_TRUE(known.count(l.value("color", ""))) << l.dump();
  }
  EXPECT_GE(coloured, 6);
  absl::Time now = clock_.now();
  // The format drops the time of day, so both ends fall on midnight UTC. With the clock at
  // 2026-03-02 09:00 the window runs from 28 February to 11 March.
  std::string from = absl::FormatTime("%Y-%m-%dT00:00:00Z", now - absl::Hours(24 * 2), absl::UTCTimeZone());
  std::string to = absl::FormatTime("%Y-%m-%dT00:00:00Z", now + absl::Hours(24 * 9), absl::UTCTimeZone());
  Json events = body(get("/api/calendar/events?from=" + from + "&to=" + to, s.token))["events"];
  ASSERT_GE(events.size(), 7u);
  for (const auto& e : events) EXPECT_TRUE(known.count(e.value("color", ""))) << e.dump();
}

TEST_F(DemoTest, AccountWithCodeNeedsItsPrintedSecret) {
  for (const auto& a : accounts_) {
    if (a.totp_secret.empty()) continue;
    Json j = body(post("/api/auth/login", Json{{"username", a.email}, {"password", a.password}}));
    ASSERT_EQ(j["mfa_required"], true);
    // The code is worked out for clock_'s time, not the wall clock, because the server judges time
    // by that same clock.
    std::string code = tokens::TotpCode(*crypto::DecodeBase32(a.totp_secret), clock_.now());
    auto r = post("/api/auth/login/mfa",
                  Json{{"challenge", j["challenge"]}, {"code", code}, {"device_name", "t"}});
    EXPECT_EQ(r->status, 200) << r->body;
  }
}

TEST_F(DemoTest, SeedingTwiceIsRefused) {
  // SetUp has already seeded once, so this is the second call.
  EXPECT_FALSE(server_->SeedDemo().ok());
}

// Output and exit status of the program run with `args`, its standard error joined in.
std::pair<std::string, int> runProgram(const std::string& args) {
  std::string out;
  // The shell splits args into words, so "--demo --help" arrives as two arguments, and 2>&1 is
  // needed because popen captures standard output alone.
  FILE* p = popen((std::string(ZEM_DEVSERVER_PATH) + " " + args + " 2>&1").c_str(), "r");
  if (!p) return {"", -1};
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // pclose waits for the process and returns a wait status, which has to be unpacked to get the
  // exit code. A run that did not exit normally gives -1, as a failed popen does.
  int status = pclose(p);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(ProgramTest, HelpListsEveryOptionAndStartsNothing) {
  // The last case shows that help wins over an option that would otherwise seed data and start
  // serving.
  for (const char* flag : {"--help", "-h", "--demo --help"}) {
    auto [out, status] = runProgram(flag);
    EXPECT_EQ(status, 0) << flag;
    for (const char* option : {"--db", "--addr", "--demo", "--token-ttl", "--seed-bulk", "--help"}) {
      EXPECT_NE(out.find(option), std::string::npos) << flag << " lacks " << option;
    }
    EXPECT_EQ(out.find("listening"), std::string::npos) << flag;
    EXPECT_EQ(out.find("demo account: "), std::string::npos) << flag;
  }
  auto [out, status] = runProgram("--frobnicate");
  EXPECT_EQ(status, 2);
  EXPECT_NE(out.find("unknown argument --frobnicate"), std::string::npos) << out;
}

// The program's standard output is read by tools: its lines are fixed.
TEST(ProgramTest, DemoPrintsAccountsTokenAndAddress) {
  // runProgram reads until the output ends, which a running server never reaches, so this test
  // forks and keeps the process id for stopping it later.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    // Port 0 lets the system choose a free port, so the real one has to be read from the listening
    // line.
    execl(ZEM_DEVSERVER_PATH, ZEM_DEVSERVER_PATH, "--demo", "--addr", "127.0.0.1:0", "--token-ttl", "60",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // While the parent kept this write end open, fgets would never see the end of the output if the
  // child died early.
  close(fds[1]);
  FILE* out = fdopen(fds[0], "r");
  std::vector<std::string> lines;
  char buf[512];
  while (fgets(buf, sizeof buf, out)) {
    std::string l(buf);
    if (!l.empty() && l.back() == '\n') l.pop_back();
    lines.push_back(l);
    // The server goes on running after this line, so another read would block.
    if (l.rfind("zem-devserver listening on ", 0) == 0) break;
  }
  auto stop = [&] {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    fclose(out);
    return status;
  };
  ASSERT_FALSE(lines.empty());
  int port = 0;
  if (std::sscanf(lines.back().c_str(), "zem-devserver listening on http://127.0.0.1:%d", &port) != 1) {
    stop();
    FAIL() << lines.back();
  }
  std::string token;
  int accounts = 0, codes = 0;
  for (const auto& l : lines) {
    if (l.rfind("demo account: ", 0) == 0) {
      ++accounts;
      EXPECT_NE(l.find(" password: "), std::string::npos) << l;
      codes += l.find(" totp: ") != std::string::npos;
    }
    // The prefix "admin token: " is 13 characters long, so the rest of the line is the token.
    if (l.rfind("admin token: ", 0) == 0) token = l.substr(13);
  }
  EXPECT_GE(accounts, 3);
  EXPECT_EQ(codes, 1);
  EXPECT_EQ(token.size(), 48u);

  httplib::Client c("127.0.0.1", port);
  auto r = c.Post("/admin/deliver", {{"X-Admin-Token", token}},
                  R"({"to":"mara@zem.example","from":"a@b.example","subject":"Hi","body_text":"x"})",
                  "application/json");
  EXPECT_TRUE(r && r->status == 200);
  auto login =
      c.Post("/api/auth/login", R"({"username":"mara","password":"mara-demo-pass"})", "application/json");
  ASSERT_TRUE(login && login->status == 200);
  std::string jwt = Json::parse(login->body)["token"];
  // A JWT is three parts joined by dots, and the payload is the middle one. For "aa.bbb.cc" the
  // dots are at 2 and 6, so substr(3, 3) gives "bbb".
  auto payload = crypto::DecodeBase64Url(jwt.substr(jwt.find('.') + 1, jwt.rfind('.') - jwt.find('.') - 1));
  ASSERT_TRUE(payload);
  Json claims = Json::parse(*payload);
  // The lifetime in the claims must equal the 60 seconds passed as --token-ttl.
  EXPECT_EQ(claims["exp"].get<int64_t>() - claims["iat"].get<int64_t>(), 60);
  int status = stop();
  // A process that SIGTERM simply kills fails WIFEXITED, so the program has to catch the signal
  // and exit with 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace zem::devserver::testing
