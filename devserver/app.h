#pragma once

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <absl/time/time.h>

#include "devserver/event_hub.h"
#include "devserver/http_util.h"
#include "devserver/sqlite.h"

// What every handler shares: the database, the clock, the event hub, the keys.
namespace zem::devserver {

struct UserRow {
  int64_t id = 0;
  std::string username;
  std::string email;
  std::string display_name;
  std::string job_title;
  std::optional<int64_t> org_id;
  bool mfa = false;
};

// Changes a request made, announced on the event streams once its transaction has committed.
struct Changes {
  std::set<std::pair<int64_t, std::string>> mailboxes;  // (user, mailbox name)
  std::set<int64_t> discussions;                        // users whose discussions changed
  void mailbox(int64_t user, std::string name) { mailboxes.emplace(user, std::move(name)); }
  void discussion(int64_t user) { discussions.insert(user); }
};

class App {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&, Changes&)>;
  using UserHandler =
      std::function<void(const httplib::Request&, httplib::Response&, const UserRow&, Changes&)>;

  App(Db& database, EventHub& events, std::function<absl::Time()> time_source, std::string key,
      absl::Duration ttl, std::string admin)
      : db(database),
        hub(events),
        clock(std::move(time_source)),
        signing_key(std::move(key)),
        token_ttl(ttl),
        admin_token(std::move(admin)) {}

  Db& db;
  EventHub& hub;
  std::function<absl::Time()> clock;
  const std::string signing_key;
  const absl::Duration token_ttl;
  const std::string admin_token;

  absl::Time now() const { return clock(); }

  // Runs the handler under the database lock in one transaction; a refusal or failure rolls it back.
  httplib::Server::Handler open(Handler h);
  // As open(), after checking the bearer token; 401 without a valid one.
  httplib::Server::Handler authed(UserHandler h);

  // The user a bearer token names, or nothing; the caller holds the database lock.
  std::optional<UserRow> authenticate(const httplib::Request& req);
  void publish(const Changes& changes);
};

std::optional<UserRow> LoadUser(Db& db, int64_t id);
Json UserJson(const UserRow& u);

}  // namespace zem::devserver
