#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <absl/time/time.h>

#include "core/common/result.h"

namespace httplib {
class Server;
}

// The stand-in mail server: the HTTP JSON API over a SQLite database.
namespace zem::devserver {

class App;
class Db;
class EventHub;

struct ServerOptions {
  std::string db_path;  // empty: a private in-memory database
  std::string host = "127.0.0.1";
  int port = 8025;  // 0 picks a free port
  absl::Duration token_ttl = absl::Minutes(15);
  std::function<absl::Time()> clock;  // empty: the system clock
  bool ticker = true;                 // a background thread that fires due reminders and scheduled sends
  // The most workers, started as connections wait. Each open event stream and each kept-alive connection
  // holds one: 200 clients with a stream and a connection each need 400.
  int threads = 1024;
};

struct DemoAccount {
  std::string email;
  std::string password;
  std::string totp_secret;  // Base32, empty for an account without a verification code
  std::vector<std::string> backup_codes;
};

struct NewUser {
  std::string username;
  std::string email;
  std::string password;
  std::string display_name;
  std::string job_title;
  std::string org_name;  // empty: no organisation
  bool totp = false;
};

struct CreatedUser {
  int64_t id = 0;
  std::string totp_secret;  // Base32
  std::vector<std::string> backup_codes;
};

class Server {
 public:
  static Result<std::unique_ptr<Server>> Create(ServerOptions options);
  ~Server();

  // Binds the listening socket; the port in use (the chosen one for port 0).
  Result<int> Bind();
  // Serves until Stop(); call after Bind().
  void Run();
  // Bind() and Run() on a background thread.
  Result<int> Start();
  void Stop();

  // Fires reminders and scheduled sends that are due at the clock's current time.
  void Tick();

  const std::string& AdminToken() const { return admin_token_; }
  int Port() const { return port_; }

  Result<CreatedUser> CreateUser(const NewUser& user);
  // A label of the user; with a non-blank query a smart label. Its id.
  Result<std::string> CreateLabel(const std::string& email, const std::string& name, const std::string& color,
                                  const std::string& query);
  Result<std::vector<DemoAccount>> SeedDemo();
  // Adds `count` generated messages to the user's INBOX in one transaction (for benchmarks).
  Status SeedBulk(const std::string& email, int count);
  // The same as POST /admin/deliver: a message into a local user's INBOX; its id.
  Result<std::string> Deliver(const std::string& to, const std::string& from, const std::string& subject,
                              const std::string& body_text, const std::string& body_html);

 private:
  Server() = default;
  void registerRoutes();

  ServerOptions options_;
  std::unique_ptr<Db> db_;
  std::unique_ptr<EventHub> hub_;
  std::unique_ptr<App> app_;
  std::unique_ptr<httplib::Server> http_;
  std::string admin_token_;
  int port_ = 0;
  std::thread listener_;
  std::thread ticker_;
  std::atomic<bool> stopping_{false};
};

}  // namespace zem::devserver
