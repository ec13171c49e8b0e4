/*
 * Builds the HTTP server from its database, event hub and app, wraps handlers in locking and
 * transactions, and runs the listener and ticker threads. A request that goes through App::open
 * takes the database mutex, runs in one transaction, and publishes its collected Changes once the
 * commit has succeeded and the mutex is free. Tick and Deliver follow the same path without HTTP.
 * Database helpers such as LoadUser take no lock themselves, so their callers must hold the mutex.
 * Create comes first, then Bind and Run, or Start for both; Stop ends the threads.
 */
#include "devserver/server.h"

#include <httplib.h>
#ifndef _WIN32
#include <sys/socket.h>
#endif

#include <chrono>

#include <absl/time/clock.h>

#include "core/common/http_listen.h"
#include "core/common/http_work_queue.h"
#include "core/models/people.h"
#include "devserver/app.h"
#include "devserver/crypto.h"
#include "devserver/records.h"
#include "devserver/routes.h"
#include "devserver/schema.h"
#include "devserver/text_util.h"
#include "devserver/tokens.h"

namespace zem::devserver {

namespace {

// 36,700,160 bytes; the limit applies to the whole request body.
constexpr size_t kMaxBody = 35u * 1024 * 1024;
// Idle time on an event stream before a ping is sent.
constexpr auto kKeepAlive = std::chrono::seconds(15);

// Returns the stored key, or creates and stores one on first use. With a database file, tokens
// therefore stay verifiable across restarts; an in-memory database gets a new key each time.
std::string loadSigningKey(Db& db) {
  std::lock_guard lk(db.mutex());
  {
    // The inner block ends the SELECT's Stmt, which resets it before the INSERT runs.
    auto s = db.prepare("SELECT value FROM settings WHERE key = 'jwt_key'");
    if (s.step()) return s.text(0);
  }
  std::string key = crypto::RandomBytes(32);
  db.prepare("INSERT INTO settings (key, value) VALUES ('jwt_key', ?)").bindBlob(1, key).run();
  return key;
}

// Gives an empty string for a missing header, another scheme, or a prefix with nothing after it.
// The prefix comparison is case-sensitive.
std::string bearer(const httplib::Request& req) {
  std::string h = req.get_header_value("Authorization");
  constexpr std::string_view prefix = "Bearer ";
  if (h.size() <= prefix.size() || h.compare(0, prefix.size(), prefix) != 0) return {};
  return h.substr(prefix.size());
}

// Each rfind with position 0 is a starts-with test. The last form is an IPv4 address seen through
// an IPv6 socket, such as ::ffff:127.0.0.1.
bool isLoopback(const std::string& addr) {
  return addr == "::1" || addr.rfind("127.", 0) == 0 || addr.rfind("::ffff:127.", 0) == 0;
}

}  // namespace

// The column numbers below follow the order of the SELECT list, so change both together. The
// secret itself is not read, only whether one is set.
std::optional<UserRow> LoadUser(Db& db, int64_t id) {
  auto s = db.prepare(
      "SELECT id, username, email, display_name, job_title, org_id, totp_secret IS NOT NULL FROM users "
      "WHERE id = ?");
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  UserRow u;
  u.id = s.i64(0);
  u.username = s.text(1);
  u.email = s.text(2);
  u.display_name = s.text(3);
  u.job_title = s.text(4);
  // A user without an organisation keeps the default org_id, as i64 would turn NULL into 0.
  if (!s.isNull(5)) u.org_id = s.i64(5);
  u.mfa = s.boolean(6);
  return u;
}

std::optional<UserRow> FindUserByEmail(Db& db, const std::string& email) {
  auto s = db.prepare("SELECT id FROM users WHERE email = ? COLLATE NOCASE");
  s.bind(1, email);
  if (!s.step()) return std::nullopt;
  int64_t id = s.i64(0);
  return LoadUser(db, id);
}

Json UserJson(const UserRow& u) {
  return WriteRecord(models::User{std::to_string(u.id), u.username, u.email, u.display_name, u.mfa});
}

// Must run with the database mutex held; it can't take the mutex itself because open() already
// holds it and std::mutex is not recursive. The user is loaded anew for each request, so a valid
// token whose user row is gone is refused.
std::optional<UserRow> App::authenticate(const httplib::Request& req) {
  std::string token = bearer(req);
  if (token.empty()) return std::nullopt;
  auto id = tokens::VerifyAccessToken(signing_key, token, now());
  if (!id) return std::nullopt;
  return LoadUser(db, *id);
}

// Call this only after the commit, since a client may answer an event by reading the data at once.
// Discussion events carry an empty object, so they say only that something changed.
void App::publish(const Changes& changes) {
  for (const auto& [user, mailbox] : changes.mailboxes) {
    hub.publish(user, {"mailbox_update", Json{{"mailbox_id", mailbox}}.dump()});
  }
  for (int64_t user : changes.discussions) hub.publish(user, {"discussion_update", "{}"});
}

namespace {

// Turns exceptions from body into JSON error answers. The specific types must stay ahead of
// std::exception, which would otherwise catch JSON errors and answer 500 instead of 400.
template <class F>
void guarded(httplib::Response& res, F&& body) {
  try {
    body();
  } catch (const ApiError& e) {
    SendError(res, e.status(), e.what());
  } catch (const nlohmann::json::exception& e) {
    SendError(res, 400, std::string("bad request: ") + e.what());
  } catch (const std::exception& e) {
    SendError(res, 500, std::string("internal error: ") + e.what());
  }
}

}  // namespace

// An exception from the handler or from the commit skips the committed flag, rolls the transaction
// back and drops the changes.
httplib::Server::Handler App::open(Handler h) {
  return [this, h = std::move(h)](const httplib::Request& req, httplib::Response& res) {
    Changes changes;
    bool committed = false;
    guarded(res, [&] {
      // The lock is declared before the transaction, so a rollback in Tx's destructor still runs
      // under the mutex.
      std::lock_guard lk(db.mutex());
      Tx tx(db);
      h(req, res, changes);
      tx.commit();
      committed = true;
    });
    // Runs outside the lambda above, when the mutex has been released, so publishing doesn't hold
    // up other requests.
    if (committed) publish(changes);
  };
}

httplib::Server::Handler App::authed(UserHandler h) {
  // Authentication happens inside open()'s lock and transaction, so the handler sees the same
  // database state as the user lookup.
  return open(
      [this, h = std::move(h)](const httplib::Request& req, httplib::Response& res, Changes& changes) {
        auto user = authenticate(req);
        if (!user) Refuse(401, "invalid or expired token");
        h(req, res, *user, changes);
      });
}

// The order matters: the schema must exist before the key is read from settings, and App is built
// on the database and hub, so both come before it. The route handlers capture the App, so it
// precedes them.
Result<std::unique_ptr<Server>> Server::Create(ServerOptions options) {
  std::unique_ptr<Server> s(new Server());
  s->options_ = std::move(options);
  // Must be set before App receives the clock below.
  if (!s->options_.clock) s->options_.clock = [] { return absl::Now(); };
  auto db = Db::Open(s->options_.db_path);
  if (!db) return std::move(db).error();
  s->db_ = std::move(*db);
  if (auto st = Migrate(*s->db_); !st) return std::move(st).error();
  std::string key;
  try {
    key = loadSigningKey(*s->db_);
  } catch (const DbError& e) {
    return Error::Failed(e.what());
  }
  s->admin_token_ = crypto::RandomHex(24);
  s->hub_ = std::make_unique<EventHub>();
  s->app_ = std::make_unique<App>(*s->db_, *s->hub_, s->options_.clock, key, s->options_.token_ttl,
                                  s->admin_token_);
  s->http_ = std::make_unique<WideBacklogServer>();
  s->registerRoutes();
  return s;
}

Server::~Server() {
  Stop();
}

void Server::registerRoutes() {
  auto& http = *http_;
  App& app = *app_;
  int threads = options_.threads;
  // The thread count is captured by value because httplib calls this factory when listening
  // starts, after this function has returned. httplib owns the queue it gets.
  http.new_task_queue = [threads] { return new HttpWorkQueue(static_cast<size_t>(threads)); };
  // Sends small writes such as single events without waiting to fill a packet.
  http.set_tcp_nodelay(true);
  http.set_payload_max_length(kMaxBody);
  http.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // A handler that wrote its own error body keeps it; only bare statuses, such as 404 for an
        // unknown path, get a text here.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        std::string text = res.status == 404   ? "not found"
                           : res.status == 413 ? "request body too large"
                           : res.status == 400 ? "bad request"
                                               : "request failed with status " + std::to_string(res.status);
        SendError(res, res.status, text);
        return httplib::Server::HandlerResponse::Handled;
      }));
  // Catches what escapes guarded(), for example an exception thrown while publishing.
  http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    SendError(res, 500, "internal error");
  });

  RegisterAuthRoutes(http, app);
  RegisterMailRoutes(http, app);
  RegisterActionRoutes(http, app);
  RegisterComposeRoutes(http, app);
  RegisterPeopleRoutes(http, app);
  RegisterCalendarRoutes(http, app);
  RegisterDiscussionRoutes(http, app);

  http.Get("/api/events", [&app, this](const httplib::Request& req, httplib::Response& res) {
    std::optional<UserRow> user;
    guarded(res, [&] {
      // The mutex is held only for the user lookup. The stream itself runs without it and would
      // otherwise block every other database user.
      std::lock_guard lk(app.db.mutex());
      user = app.authenticate(req);
    });
    if (!user) {
      // A body is already present if guarded() reported an error, and that answer must not be
      // replaced by a 401.
      if (res.body.empty()) SendError(res, 401, "invalid or expired token");
      return;
    }
    auto sub = app.hub.subscribe(user->id);
    int64_t uid = user->id;
    res.set_header("Cache-Control", "no-cache");
    // httplib calls the provider again and again until done() is called or it returns false. Each
    // call writes at most one event, and the lambda's mutable captures carry the state between
    // calls.
    res.set_chunked_content_provider(
        "text/event-stream",
        [sub, started = false, last = std::chrono::steady_clock::now(), this](
            size_t, httplib::DataSink& sink) mutable {
          if (!started) {
            started = true;
            std::string hello = "event: connected\ndata: {}\n\n";
            return sink.write(hello.data(), hello.size());
          }
          if (stopping_ || sub->Closed() || !sink.is_writable()) {
            sink.done();
            return true;
          }
          // The short wait bounds how long a quiet stream takes to notice stopping_ or a closed
          // connection.
          auto msg = sub->Next(std::chrono::milliseconds(250));
          if (msg) {
            std::string text = "event: " + msg->name + "\ndata: " + msg->data + "\n\n";
            last = std::chrono::steady_clock::now();
            return sink.write(text.data(), text.size());
          }
          // Lines starting with a colon are comments in the event-stream format, so clients ignore
          // the ping. Any event restarts the 15 seconds.
          if (std::chrono::steady_clock::now() - last >= kKeepAlive) {
            last = std::chrono::steady_clock::now();
            return sink.write(": ping\n\n", 8);
          }
          // Nothing was written, but true keeps the stream open for the next call.
          return true;
        },
        [&app, sub, uid](bool) { app.hub.unsubscribe(uid, sub); });
  });

  // Uses open() rather than authed() because the caller proves itself with the admin token, not as
  // a user. The loopback check comes first, so a remote caller gets 403 whatever token it sends.
  http.Post("/admin/deliver",
            app.open([&app](const httplib::Request& req, httplib::Response& res, Changes& changes) {
              if (!isLoopback(req.remote_addr)) Refuse(403, "the admin interface answers only on loopback");
              if (!crypto::ConstantTimeEqual(req.get_header_value("X-Admin-Token"), app.admin_token)) {
                Refuse(401, "invalid admin token");
              }
              Json body = ParseObject(req);
              std::string to = StringField(body, "to", true);
              std::string from = StringField(body, "from");
              std::string subject = StringField(body, "subject");
              std::string text = StringField(body, "body_text");
              std::string html = StringField(body, "body_html");
              Address addr = FirstAddress(to);
              auto user = addr.email.empty() ? std::nullopt : FindUserByEmail(app.db, addr.email);
              if (!user) Refuse(404, "no local user " + to);
              if (from.empty()) from = "Zem Demo <demo@zem.example>";
              int64_t id = DeliverIncoming(app, *user, from, subject, text, html, changes);
              SendJson(res, 200, Json{{"id", std::to_string(id)}});
            }));
}

Result<int> Server::Bind() {
  // Both branches give the real port or a value that is not positive: port 0 yields the one the
  // system chose, a fixed port yields itself or -1.
  int port = options_.port == 0 ? http_->bind_to_any_port(options_.host)
                                : (http_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
  if (port <= 0) {
    return Error::Failed("cannot listen on " + options_.host + ":" + std::to_string(options_.port));
  }
  // The cast holds because Create makes http_ a WideBacklogServer.
  if (!static_cast<WideBacklogServer&>(*http_).WidenBacklog()) {
    return Error::Failed("cannot listen on " + options_.host + ":" + std::to_string(port));
  }
  port_ = port;
  if (options_.ticker) {
    ticker_ = std::thread([this] {
      while (!stopping_) {
        Tick();
        // One second in ten slices, so Stop() waits for about one slice at most, besides a Tick in
        // progress.
        for (int i = 0; i < 10 && !stopping_; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  return port;
}

void Server::Run() {
  http_->listen_after_bind();
}

// Binding happens on the calling thread, so a port error reaches the caller and no listener is
// started.
Result<int> Server::Start() {
  auto port = Bind();
  if (!port) return port;
  listener_ = std::thread([this] { Run(); });
  // The socket listens from Bind() on, so early connections wait in the backlog.
  return port;
}

// Only the first call does the work. The flag is set before the joins because the ticker and the
// streams end by watching it. Don't call this from the listener or ticker thread, which would then
// join itself.
void Server::Stop() {
  if (stopping_.exchange(true)) return;
  hub_->close();
  http_->stop();
  if (listener_.joinable()) listener_.join();
  if (ticker_.joinable()) ticker_.join();
}

// Reminders and sends share one transaction, so a failure in either undoes both. The changes are
// then dropped, since they describe work that was rolled back.
void Server::Tick() {
  Changes changes;
  try {
    std::lock_guard lk(db_->mutex());
    Tx tx(*db_);
    FireDueReminders(*app_, changes);
    FireDueSends(*app_, changes);
    tx.commit();
  } catch (const std::exception&) {
    return;
  }
  app_->publish(changes);
}

Result<CreatedUser> Server::CreateUser(const NewUser& user) {
  try {
    std::lock_guard lk(db_->mutex());
    Tx tx(*db_);
    CreatedUser created = InsertUser(*db_, user);
    tx.commit();
    return created;
  } catch (const std::exception& e) {
    return Error::Failed(e.what());
  }
}

Result<std::string> Server::CreateLabel(const std::string& email, const std::string& name,
                                        const std::string& color, const std::string& query) {
  try {
    std::lock_guard lk(db_->mutex());
    auto user = FindUserByEmail(*db_, email);
    if (!user) return Error::Failed("no user " + email);
    // The new label sorts last: after orders 1, 2 and 5 it gets 6, and a user's first label gets
    // 1.
    db_->prepare(
           "INSERT INTO labels (user_id, name, color, sort_order, query) VALUES "
           "(?, ?, ?, (SELECT coalesce(max(sort_order), 0) + 1 FROM labels WHERE user_id = ?), ?)")
        .bindAll(user->id, name, color, user->id, query)
        .run();
    // Read under the same lock as the INSERT; another thread's insert on this connection would
    // change it.
    return std::to_string(db_->lastInsertId());
  } catch (const std::exception& e) {
    return Error::Failed(e.what());
  }
}

Result<std::string> Server::Deliver(const std::string& to, const std::string& from,
                                    const std::string& subject, const std::string& body_text,
                                    const std::string& body_html) {
  Changes changes;
  int64_t id = 0;
  try {
    std::lock_guard lk(db_->mutex());
    Tx tx(*db_);
    auto user = FindUserByEmail(*db_, to);
    // Returning here leaves the transaction uncommitted, so Tx rolls it back.
    if (!user) return Error::Failed("no local user " + to);
    id = DeliverIncoming(*app_, *user, from, subject, body_text, body_html, changes);
    tx.commit();
  } catch (const std::exception& e) {
    return Error::Failed(e.what());
  }
  app_->publish(changes);
  return std::to_string(id);
}

}  // namespace zem::devserver
