// The stand-in server under a fixed number of concurrent clients on loopback, each one signed-in session that
// keeps its event stream open while it lists, opens threads, searches and sends mail to another account.
// It prints throughput and latencies, then checks that no request failed, that every message sent arrived
// once in its recipient's INBOX and once in its sender's Sent, and that every stream saw each change.
// Exits 1 when a check fails.
//
//   zem_load_devserver [--clients N] [--accounts N] [--seconds S]
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "devserver/server.h"
#include "latency.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using zem::load::Latencies;

// parseArgs can change the first three fields; seeded keeps its default. Clients are dealt round
// the accounts by index, so 200 clients on 20 accounts put ten sessions on each.
struct Settings {
  int clients = 200;
  // Sessions share accounts, as one person's several devices do: a sign-in costs a deliberately slow
  // password hash, and a stream per session still sees every change of its account.
  int accounts = 20;
  int seconds = 30;
  int seeded = 200;  // messages in each account's INBOX before the run
};

// The longest a request of the desktop program may take before it gives up.
constexpr int kRequestLimitSeconds = 60;
// How long delivery may trail the last send before a missing event counts as lost.
constexpr auto kSettleLimit = std::chrono::seconds(30);

// kKinds is the number of kinds and sizes both the name table and the latency arrays. A new kind
// goes before it, with its name at the same position in kKindNames and its own share of the roll
// in work.
enum Kind { kList, kThread, kSearch, kSend, kMailboxes, kKinds };
constexpr const char* kKindNames[kKinds] = {"list", "thread", "search", "send", "mailboxes"};
constexpr const char* kSearches[] = {"budget", "review meeting", "invoice", "load", "report quarter"};

struct Account {
  std::string name;
  std::string email;
  std::string token;
};

struct Sent {
  // An index into Shared::accounts, as Session::account is.
  int to = 0;
  std::string subject;
};

// One client's results. Its worker thread fills latency, errors and sent without a lock, so main
// reads them after joining the workers.
struct Session {
  int account = 0;
  Latencies latency[kKinds];
  // Counts by text such as "list: HTTP 500", so that main can add up equal errors across sessions.
  std::map<std::string, int> errors;
  // Holds the sends answered with 200, which become the expected mailbox contents.
  std::vector<Sent> sent;
};

// One session's event stream; its counts are read while the stream thread writes them.
struct Stream {
  std::atomic<bool> connected{false};
  std::atomic<bool> ended{false};
  std::atomic<int> inbox{0};
  std::atomic<int> sent{0};
  std::string failure;  // written before `ended`
};

struct Shared {
  int port = 0;
  // Filled by createAccounts and signIn before any thread starts and left unchanged afterwards,
  // which is why the threads read it without taking mu.
  std::vector<Account> accounts;
  std::atomic<bool> stop{false};
  // Set before the server is stopped, so that follow can tell an expected end of its stream from a
  // failure.
  std::atomic<bool> closing{false};
  // Pairs with the condition variable. The values its waiters test are atomics in Stream, so the
  // lock is there for the wakeups and not for the data.
  std::mutex mu;
  std::condition_variable changed;  // a stream connected, ended or counted an event
};

httplib::Headers authHeaders(const Account& a) {
  return {{"Authorization", "Bearer " + a.token}};
}

// Threads don't share a client: a worker and a follower each make their own, so one session's open
// stream doesn't hold up its requests.
std::unique_ptr<httplib::Client> client(int port) {
  auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
  c->set_keep_alive(true);
  c->set_tcp_nodelay(true);
  c->set_connection_timeout(kRequestLimitSeconds);
  c->set_read_timeout(kRequestLimitSeconds);
  c->set_write_timeout(kRequestLimitSeconds);
  return c;
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// Reads one account's event stream on its own thread and blocks until the stream ends. Events are
// cut out of the received bytes here, and finish turns them into the flags and counts that main
// and checkStreams wait on.
void follow(Shared& shared, const Account& account, Stream& stream) {
  auto http = client(shared.port);
  // Quiet accounts hear only the server's pings.
  http->set_read_timeout(120);
  std::string buffer, name = "message", data;
  // Callers change an atomic first and then call this. Taking mu means the change can't fall
  // between a waiter's test of its condition and its going to sleep, where the wakeup would be
  // lost.
  auto notify = [&] {
    std::lock_guard lock(shared.mu);
    shared.changed.notify_all();
  };
  // Runs at the blank line that closes an event, then resets the name to "message", the default
  // type for an event that names none.
  auto finish = [&] {
    if (name == "connected") {
      stream.connected = true;
      notify();
    } else if (name == "mailbox_update") {
      // With exceptions turned off, bad JSON gives a discarded value, which is not an object. The
      // box name then stays empty and neither count moves.
      Json d = Json::parse(data, nullptr, false);
      std::string box = d.is_object() ? d.value("mailbox_id", "") : "";
      if (box == "INBOX") ++stream.inbox;
      if (box == "Sent") ++stream.sent;
      notify();
    }
    name = "message";
    data.clear();
  };
  // A chunk can end in the middle of a line, so bytes collect in buffer and complete lines alone
  // are taken. If "event: mail" arrives first and "box_update\n" later, the name is read once,
  // after the second chunk.
  auto r = http->Get("/api/events", authHeaders(account), [&](const char* p, size_t n) {
    buffer.append(p, n);
    for (size_t nl; (nl = buffer.find('\n')) != std::string::npos;) {
      std::string_view line(buffer.data(), nl);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.empty()) {
        finish();
      } else if (line.starts_with("event:")) {
        name = trimmed(line.substr(6));
      } else if (line.starts_with("data:")) {
        data = trimmed(line.substr(5));
      }
      // line is a view into buffer, so the erase has to come after its last use.
      buffer.erase(0, nl + 1);
    }
    return true;
  });
  if (!shared.closing) {
    stream.failure = !r ? "the stream failed: " + httplib::to_string(r.error())
                        : "the stream ended early with HTTP " + std::to_string(r->status);
  }
  // Set after failure is written: checkStreams reads that string once it sees ended, and the
  // atomic store makes the finished text visible to it.
  stream.ended = true;
  notify();
}

Json composeBody(const Account& to, const std::string& subject) {
  return {{"to", to.email},
          {"cc", ""},
          {"bcc", ""},
          {"subject", subject},
          {"body", "Sent under load.\n\nWith a second paragraph, as mail has."},
          {"in_reply_to", ""},
          {"attachments", Json::array()}};
}

// One client's load: a loop of requests, one at a time and without pauses, until stop is set.
// Failed requests are counted in errors and leave no latency and no expected message.
void work(Shared& shared, int index, Session& session) {
  const Account& me = shared.accounts[session.account];
  auto http = client(shared.port);
  httplib::Headers auth = authHeaders(me);
  // Seeded with the client's index, so a client draws the same sequence of request kinds in each
  // run. How far it gets depends on the server's speed.
  std::mt19937 rng(static_cast<unsigned>(index));
  // Starts with one empty subject so that a thread request made before the first listing has
  // something to pick. The list is replaced only by a page with messages, so the modulo below
  // never divides by zero.
  std::vector<std::string> subjects{""};
  int count = static_cast<int>(shared.accounts.size());
  for (int seq = 0; !shared.stop; ++seq) {
    unsigned roll = rng() % 100;
    // The shares are 35% list, 15% thread, 20% search, 20% send and 10% mailboxes. A roll of 72,
    // for example, is past 70 and below 90, so it sends.
    Kind kind = roll < 35   ? kList
                : roll < 50 ? kThread
                : roll < 70 ? kSearch
                : roll < 90 ? kSend
                            : kMailboxes;
    Sent sent;
    if (kind == kSend) {
      // Picks any account but the sender's own. With 20 accounts and sender 19, the draw is 0 to
      // 18, giving 20 to 38 before the last modulo and so recipients 0 to 18. It needs at least
      // two accounts, which parseArgs ensures.
      sent.to = (session.account + 1 + static_cast<int>(rng() % (count - 1))) % count;
      // The client index and the loop count make the subject unique in the run, as in "load c3
      // n12". The checks count messages by it, and loadSubjects finds them by the "load c" prefix.
      sent.subject = "load c" + std::to_string(index) + " n" + std::to_string(seq);
    }
    auto started = Clock::now();
    httplib::Result r = [&] {
      switch (kind) {
        case kList:
          return http->Get("/api/mailboxes/INBOX/messages?limit=50&offset=0&peer=Sent", auth);
        case kThread:
          return http->Get("/api/mailboxes/INBOX/thread", {{"subject", subjects[rng() % subjects.size()]}},
                           auth);
        case kSearch:
          return http->Get("/api/search", {{"q", kSearches[rng() % std::size(kSearches)]}, {"limit", "50"}},
                           auth);
        case kSend:
          return http->Post("/api/compose", auth, composeBody(shared.accounts[sent.to], sent.subject).dump(),
                            "application/json");
        default:
          return http->Get("/api/mailboxes", auth);
      }
    }();
    // Taken before the answer is examined, so parsing a listing below is not part of the latency.
    // Building the request is.
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    // No HTTP answer at all, such as a refused connection or a timeout; an answer with another
    // status than 200 is counted separately below.
    if (!r) {
      ++session.errors[std::string(kKindNames[kind]) + ": " + httplib::to_string(r.error())];
      continue;
    }
    if (r->status != 200) {
      ++session.errors[std::string(kKindNames[kind]) + ": HTTP " + std::to_string(r->status)];
      continue;
    }
    session.latency[kind].add(ms);
    if (kind == kSend) session.sent.push_back(std::move(sent));
    if (kind == kList) {
      Json page = Json::parse(r->body, nullptr, false);
      // On a non-const object, operator[] adds a null for a missing key, so a page without
      // "messages" fails the array test and does not throw.
      if (page.is_object() && page["messages"].is_array() && !page["messages"].empty()) {
        subjects.clear();
        for (const Json& m : page["messages"]) subjects.push_back(m.value("subject", ""));
      }
    }
  }
}

// How many times each subject of a load message appears in the account's mailbox, read page by page.
std::map<std::string, int> loadSubjects(Shared& shared, const Account& account, const std::string& mailbox,
                                        std::vector<std::string>& failures) {
  std::map<std::string, int> found;
  auto http = client(shared.port);
  // A page shorter than 500 is the last. With 1200 messages the offsets are 0, 500 and 1000, and
  // the third page brings 200; with exactly 1000 the third page is empty and ends the loop.
  for (int offset = 0;; offset += 500) {
    auto r = http->Get("/api/mailboxes/" + mailbox + "/messages?limit=500&offset=" + std::to_string(offset),
                       authHeaders(account));
    // A failed request, another status and unreadable JSON all become a value that is not an
    // object, so the one test below covers them.
    Json page = r && r->status == 200 ? Json::parse(r->body, nullptr, false) : Json();
    if (!page.is_object() || !page["messages"].is_array()) {
      // The subjects found so far are still returned, so compare may also report messages from the
      // unread pages as appearing 0 times.
      failures.push_back("cannot read " + mailbox + " of " + account.email);
      return found;
    }
    for (const Json& m : page["messages"]) {
      std::string subject = m.value("subject", "");
      // Other mail in the mailbox is passed over; otherwise compare would report it as never sent.
      if (subject.starts_with("load c")) ++found[subject];
    }
    if (page["messages"].size() < 500) return found;
  }
}

// Each expected subject once, nothing else.
void compare(const std::map<std::string, int>& expected, const std::map<std::string, int>& found,
             const std::string& where, std::vector<std::string>& failures) {
  // This pass finds lost messages (0 times) and duplicates (2 times or more). The second pass
  // finds subjects that were not expected at all.
  for (const auto& [subject, n] : expected) {
    auto it = found.find(subject);
    int have = it == found.end() ? 0 : it->second;
    if (have != n) failures.push_back(where + ": \"" + subject + "\" " + std::to_string(have) + " times");
  }
  for (const auto& [subject, n] : found) {
    if (!expected.contains(subject)) failures.push_back(where + ": \"" + subject + "\" was never sent");
  }
}

// Calls the server object directly, before it listens. The password is built from the account
// name, and signIn must build it the same way.
bool createAccounts(zem::devserver::Server& server, const Settings& settings, Shared& shared) {
  for (int a = 0; a < settings.accounts; ++a) {
    std::string name = "load" + std::to_string(a);
    std::string email = name + "@zem.example";
    auto user =
        server.CreateUser({name, email, "load-pass-" + name, "Load " + std::to_string(a), "", "", false});
    // If the user could not be created, seeding is skipped and that error is passed on, so one
    // test handles both steps.
    auto seeded = user.ok() ? server.SeedBulk(email, settings.seeded) : zem::Status(user.error());
    if (!seeded.ok()) {
      std::fprintf(stderr, "seeding %s: %s\n", email.c_str(), seeded.error().text().c_str());
      return false;
    }
    shared.accounts.push_back({name, email, ""});
  }
  return true;
}

// Signs in once for each account, and its sessions share the token. It must finish before the
// threads start, because they read the tokens without a lock.
bool signIn(Shared& shared) {
  for (Account& account : shared.accounts) {
    Json login{{"username", account.name}, {"password", "load-pass-" + account.name}};
    auto r = client(shared.port)->Post("/api/auth/login", login.dump(), "application/json");
    Json body = r && r->status == 200 ? Json::parse(r->body, nullptr, false) : Json();
    if (!body.is_object() || !body["token"].is_string()) {
      std::fprintf(stderr, "cannot sign in as %s\n", account.name.c_str());
      return false;
    }
    account.token = body["token"];
  }
  return true;
}

// What each account should hold after the run, from the sends its sessions saw succeed.
struct Expected {
  // These vectors are indexed by account, like Shared::accounts.
  std::vector<std::map<std::string, int>> inbox, sent;  // subject: how many times
  // Totals of the two maps above: the number of INBOX and Sent changes a stream of that account
  // should count.
  std::vector<int> delivered, sends;
};

// A message from account 2 to account 5 adds to inbox and delivered at 5, and to sent and sends at
// 2.
Expected expectedFrom(const std::vector<Session>& sessions, int accounts) {
  Expected e{std::vector<std::map<std::string, int>>(accounts),
             std::vector<std::map<std::string, int>>(accounts), std::vector<int>(accounts),
             std::vector<int>(accounts)};
  for (const Session& s : sessions) {
    for (const Sent& m : s.sent) {
      ++e.inbox[m.to][m.subject];
      ++e.sent[s.account][m.subject];
      ++e.delivered[m.to];
      ++e.sends[s.account];
    }
  }
  return e;
}

// Each stream saw one INBOX change per message delivered to its account and one Sent change per message
// the account sent, and stayed open.
void checkStreams(Shared& shared, const std::vector<Session>& sessions, const std::vector<Stream>& streams,
                  const Expected& e, std::vector<std::string>& failures) {
  std::unique_lock lock(shared.mu);
  // A stream that has ended can't count any more, so it isn't waited for; otherwise one broken
  // stream would use up the whole limit.
  bool settled = shared.changed.wait_for(lock, kSettleLimit, [&] {
    for (size_t i = 0; i < streams.size(); ++i) {
      // A stream is measured against the totals of its account, not the sends of its own session,
      // because sessions on one account all hear its changes.
      int a = sessions[i].account;
      if (!streams[i].ended && (streams[i].inbox < e.delivered[a] || streams[i].sent < e.sends[a]))
        return false;
    }
    return true;
  });
  if (!settled) {
    failures.push_back("some events had not arrived " + std::to_string(kSettleLimit.count()) +
                       " s after the last send");
  }
  for (size_t i = 0; i < streams.size(); ++i) {
    int a = sessions[i].account;
    const Stream& s = streams[i];
    std::string who = "client " + std::to_string(i);
    if (s.ended) failures.push_back(who + ": " + s.failure);
    // The wait above ends once the counts are high enough; this test for equality also catches a
    // change that was announced twice.
    if (s.inbox != e.delivered[a] || s.sent != e.sends[a]) {
      failures.push_back(who + "'s stream saw " + std::to_string(s.inbox) + " INBOX and " +
                         std::to_string(s.sent) + " Sent changes of " + std::to_string(e.delivered[a]) +
                         " and " + std::to_string(e.sends[a]));
    }
  }
}

// Reads over HTTP, so it must run before the server stops. It follows checkStreams, whose wait
// gives late deliveries time to arrive.
void checkMailboxes(Shared& shared, const Expected& e, std::vector<std::string>& failures) {
  for (size_t a = 0; a < shared.accounts.size(); ++a) {
    const Account& account = shared.accounts[a];
    compare(e.inbox[a], loadSubjects(shared, account, "INBOX", failures), account.email + " INBOX", failures);
    compare(e.sent[a], loadSubjects(shared, account, "Sent", failures), account.email + " Sent", failures);
  }
}

bool parseArgs(int argc, char** argv, Settings& s) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    int value = std::atoi(argv[i + 1]);
    // atoi gives 0 for text that is not a number, so such values are refused here together with
    // zero and negative ones.
    if (value <= 0) return false;
    if (flag == "--clients") {
      s.clients = value;
    } else if (flag == "--accounts") {
      s.accounts = value;
    } else if (flag == "--seconds") {
      s.seconds = value;
    } else {
      return false;
    }
  }
  // An odd argc means that each flag had a value. The account limits apply to defaults too:
  // "--clients 10" alone is refused, because 10 clients can't cover the default 20 accounts.
  return argc % 2 == 1 && s.accounts >= 2 && s.clients >= s.accounts;
}

}  // namespace

int main(int argc, char** argv) {
  auto launched = Clock::now();
  Settings settings;
  if (!parseArgs(argc, argv, settings)) {
    std::fprintf(stderr, "usage: zem_load_devserver [--clients N] [--accounts N>=2] [--seconds S]\n");
    return 2;
  }
  zem::devserver::ServerOptions options;
  // Port 0 lets the system choose a free port; Start returns the one it got.
  options.port = 0;
  // Tokens are fetched once and not renewed, so setup, load and checks have to fit into this time.
  options.token_ttl = absl::Hours(1);
  auto created = zem::devserver::Server::Create(options);
  if (!created.ok()) {
    std::fprintf(stderr, "server: %s\n", created.error().text().c_str());
    return 1;
  }
  auto server = std::move(*created);

  Shared shared;
  if (!createAccounts(*server, settings, shared)) return 1;
  auto port = server->Start();
  if (!port.ok()) {
    std::fprintf(stderr, "server: %s\n", port.error().text().c_str());
    return 1;
  }
  shared.port = *port;
  if (!signIn(shared)) return 1;

  // Both vectors get their full size here and are not resized, because the threads keep references
  // to their elements.
  std::vector<Session> sessions(settings.clients);
  std::vector<Stream> streams(settings.clients);
  std::vector<std::thread> followers, workers;
  for (int i = 0; i < settings.clients; ++i) {
    sessions[i].account = i % settings.accounts;
    followers.emplace_back([&, i] { follow(shared, shared.accounts[sessions[i].account], streams[i]); });
  }
  std::vector<std::string> failures;
  {
    // Changes made before a stream connects are not its to see, so the load waits for every stream.
    std::unique_lock lock(shared.mu);
    // A stream that ended also counts as settled here, so a refused one doesn't hold up the start;
    // checkStreams reports it later.
    bool all = shared.changed.wait_for(lock, kSettleLimit, [&] {
      for (const Stream& s : streams) {
        if (!s.connected && !s.ended) return false;
      }
      return true;
    });
    if (!all) {
      int connected = 0;
      for (const Stream& s : streams) connected += s.connected ? 1 : 0;
      std::printf("FAILED: %d of %d event streams connected\n", connected, settings.clients);
      // Each follower takes mu in its last notify, so joining them with the lock held would never
      // finish.
      lock.unlock();
      shared.closing = true;
      server->Stop();
      for (auto& t : followers) t.join();
      return 1;
    }
  }
  std::printf("%d clients on %d accounts for %d s (loopback), ready after %.1f s\n", settings.clients,
              settings.accounts, settings.seconds,
              std::chrono::duration<double>(Clock::now() - launched).count());
  auto started = Clock::now();
  for (int i = 0; i < settings.clients; ++i) workers.emplace_back([&, i] { work(shared, i, sessions[i]); });
  std::this_thread::sleep_for(std::chrono::seconds(settings.seconds));
  shared.stop = true;
  // A worker looks at stop between requests, so the join waits for the requests still under way.
  // That is why the rates use the measured seconds and not the configured ones.
  for (auto& t : workers) t.join();
  auto loaded = Clock::now();
  double seconds = std::chrono::duration<double>(loaded - started).count();

  Expected expected = expectedFrom(sessions, settings.accounts);
  Latencies all[kKinds], total;
  std::map<std::string, int> errors;
  for (const Session& s : sessions) {
    for (int k = 0; k < kKinds; ++k) all[k].merge(s.latency[k]);
    for (const auto& [what, n] : s.errors) errors[what] += n;
  }
  checkStreams(shared, sessions, streams, expected, failures);
  checkMailboxes(shared, expected, failures);
  // closing comes before Stop so that followers don't record a failure, and Stop before the joins
  // because it ends the streams the followers are blocked on.
  shared.closing = true;
  server->Stop();
  for (auto& t : followers) t.join();
  double checking = std::chrono::duration<double>(Clock::now() - loaded).count();

  int requests = 0, failed = 0;
  std::printf("%-12s %8s  %10s  latency\n", "  request", "answers", "rate");
  for (int k = 0; k < kKinds; ++k) {
    // Counts requests answered with 200; failed ones are added up separately from errors.
    requests += static_cast<int>(all[k].ms.size());
    // Merges the single times, because percentiles of the kinds can't be combined into a
    // percentile of the whole.
    total.merge(all[k]);
    all[k].print(kKindNames[k], seconds);
  }
  total.print("all", seconds);
  int messages = 0;
  for (int n : expected.sends) messages += n;
  std::printf("  %d messages sent; %d requests in %.1f s; delivery checked in %.1f s\n", messages, requests,
              seconds, checking);
  for (const auto& [what, n] : errors) {
    std::printf("  error: %s (%d)\n", what.c_str(), n);
    failed += n;
  }
  if (failed > 0) failures.push_back(std::to_string(failed) + " requests failed");
  // Keeps the output short when much goes wrong: 25 failures print 20 lines and then "and 5 more".
  for (size_t i = 0; i < failures.size() && i < 20; ++i) std::printf("FAILED: %s\n", failures[i].c_str());
  if (failures.size() > 20) std::printf("FAILED: and %zu more\n", failures.size() - 20);
  if (!failures.empty()) return 1;
  std::printf(
      "checks passed: no failed request, every message once in INBOX and Sent, every change streamed\n");
  return 0;
}
