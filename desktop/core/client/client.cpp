/*
 * Carries out HTTP calls for one account and keeps its bearer tokens current. A request enters
 * through `perform`, which gets usable credentials, executes, and on a 401 renews the token and
 * tries once more. Tokens live in a TokenHolder shared with the refresh threads, under its own
 * mutex; the client's `mu_` guards only the signed-out handler. Clients and refreshes both go
 * through executeWith, which builds the request and sorts failures into error kinds.
 */
#include "core/client/client.h"

#include <curl/curl.h>

#include <thread>
#include <tuple>
#include <utility>

#include "core/client/jwt.h"
#include "core/client/status_text.h"

namespace zem::client {

// One token refresh that several requests may wait for.
struct Renewal {
  Notification done;
  accounts::Credentials fresh;  // written before `done` fires
  // Empty means the refresh succeeded and `fresh` is valid. Like `fresh`, it is written before
  // `done` fires.
  std::optional<Error> err;
};

// Held by shared_ptr from the client and from each running refresh thread, so it outlives a client
// destroyed during a refresh. `mu` guards the other fields; methods ending in "Locked" expect the
// caller to hold it.
struct TokenHolder {
  std::mutex mu;
  std::optional<accounts::Credentials> current;
  std::shared_ptr<accounts::CredentialStore> store;
  // Null when no refresh is running; otherwise the one that later callers join.
  std::shared_ptr<Renewal> inFlight;
  // The store is read at the first use, not when the client is made: a keyring slow to answer then holds
  // up the first request, never the opening of a session (and so the window).
  bool loaded = false;

  std::optional<accounts::Credentials>& currentLocked() {
    if (!loaded) {
      current = store->Load();
      // Set even if the store held nothing, so an empty store is not read again on every call.
      loaded = true;
    }
    return current;
  }

  // The store always matches `current`, so it is written under the lock.
  void setLocked(std::optional<accounts::Credentials> creds) {
    // Without this, the next currentLocked would load from the store again.
    loaded = true;
    current = std::move(creds);
    if (current) {
      store->Save(*current);
    } else {
      store->Clear();
    }
  }
};

namespace {

struct MeEnvelope {
  models::User user;
  static constexpr auto fields() { return std::tuple{models::Key("user", &MeEnvelope::user)}; }
};

struct RefreshAnswer {
  std::string token;
  std::string refresh_token;
  static constexpr auto fields() {
    return std::tuple{models::Key("token", &RefreshAnswer::token),
                      models::Key("refresh_token", &RefreshAnswer::refresh_token)};
  }
};

bool isContextError(const Error& e) {
  return e.kind == ErrorKind::Cancelled || e.kind == ErrorKind::DeadlineExceeded;
}

// Form encoding, unlike pathEscape: a space becomes "+" and a real plus is escaped, so "a b+c"
// gives "a+b%2Bc".
void appendEscaped(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

// Exactly one slash joins base and path: leading ones are dropped here, trailing ones of the base
// in the constructor.
std::string joinURL(const std::string& base, std::string_view path, const Query& query) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::string out = base;
  out += '/';
  out += path;
  if (!query.empty()) {
    out += '?';
    out += EncodeQuery(query);
  }
  return out;
}

// The server's {"error": text} when it gave one, else the status's reason phrase.
std::string errorMessage(const std::string& body, int status) {
  // With exceptions off, a body that is not JSON, such as an HTML error page, gives a discarded
  // value that fails is_object and falls through to the reason phrase.
  nlohmann::json parsed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_object()) {
    auto it = parsed.find("error");
    if (it != parsed.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
      return it->get<std::string>();
    }
  }
  return std::string(StatusText(status));
}

// Only parses the URL, without connecting. With flags 0 libcurl refuses an address that has no
// scheme, so a mistyped base address is reported as invalid input instead of a network failure.
std::optional<Error> checkURL(const std::string& url) {
  CURLU* u = curl_url();
  CURLUcode rc = curl_url_set(u, CURLUPART_URL, url.c_str(), 0);
  curl_url_cleanup(u);
  if (rc == CURLUE_OK) return std::nullopt;
  return Error::Invalid("parse \"" + url + "\": " + curl_url_strerror(rc));
}

// The one place that talks HTTP; shared by clients and by renewals that outlive their caller.
Result<std::string> executeWith(const Context& ctx, const std::string& base, TransferEngine& http,
                                const std::string& token, const Request& req) {
  HttpRequest h;
  h.Method = req.Method;
  h.URL = joinURL(base, req.Path, req.Query);
  if (auto bad = checkURL(h.URL)) return *bad;
  h.Headers.push_back("Accept: application/json");
  if (req.Body) {
    // `replace` turns invalid UTF-8 into U+FFFD; the default handler would throw.
    h.Body = req.Body->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    h.Headers.push_back("Content-Type: application/json");
  }
  if (!token.empty()) h.Headers.push_back("Authorization: Bearer " + token);
  if (!req.IdempotencyKey.empty()) h.Headers.push_back("Idempotency-Key: " + req.IdempotencyKey);
  Result<HttpResponse> res = http.Perform(ctx, std::move(h));
  if (!res.ok()) {
    // A cancelled or expired context is the caller's own doing and keeps its kind. A lost answer
    // also stays distinct, because the server may have acted; the remaining transport failures
    // become network errors.
    if (isContextError(res.error())) return std::move(res).error();
    if (res.error().kind == ErrorKind::AnswerLost) return AnswerLostError(res.error().message);
    return NetworkError(res.error().message);
  }
  if (res->Status >= 200 && res->Status <= 299) return std::move(res->Body);
  return StatusError(res->Status, errorMessage(res->Body, res->Status));
}

// A refresh has its own time limit and ignores the caller's context: others may be waiting for it.
Result<accounts::Credentials> refreshWith(const std::string& base, TransferEngine& http,
                                          const std::string& refresh_token) {
  Context ctx = Context().WithTimeout(absl::Seconds(30));
  Request req;
  req.Method = "POST";
  req.Path = "api/auth/session/refresh";
  req.Body = nlohmann::ordered_json{{"refresh_token", refresh_token}};
  req.Unauthenticated = true;
  // Goes straight to executeWith with no token, since `perform` could start another renewal.
  Result<std::string> body = executeWith(ctx, base, http, "", req);
  if (!body.ok()) {
    // A lost renewal answer says nothing about the request that waited for it, which never went out.
    if (body.error().kind == ErrorKind::AnswerLost) return NetworkError(body.error().detail);
    return std::move(body).error();
  }
  Result<RefreshAnswer> answer = models::Decode<RefreshAnswer>(*body);
  if (!answer.ok()) {
    const Error& e = answer.error();
    return UnreadableError(e.detail.empty() ? e.message : e.detail);
  }
  if (answer->token.empty()) return ErrSignedOut();
  // A server that sends no new refresh token leaves the old one in use: answer ("t2", "") with old
  // "r1" gives ("t2", "r1").
  return accounts::Credentials{answer->token,
                               answer->refresh_token.empty() ? refresh_token : answer->refresh_token};
}

}  // namespace

std::string EncodeQuery(const Query& query) {
  std::string out;
  // A key with several values is repeated: a = [1, 2] gives "a=1&a=2". A key with no values adds
  // nothing.
  for (const auto& [key, values] : query) {
    for (const auto& value : values) {
      if (!out.empty()) out += '&';
      appendEscaped(out, key);
      out += '=';
      appendEscaped(out, value);
    }
  }
  return out;
}

Client::Client(std::string base_url, std::shared_ptr<accounts::CredentialStore> store,
               std::shared_ptr<TransferEngine> http)
    : base_url_(std::move(base_url)),
      http_(http ? std::move(http) : TransferEngine::Process()),
      tokens_(std::make_shared<TokenHolder>()),
      sleeper_([](const Context& ctx, absl::Duration d) { return ctx.SleepFor(d); }) {
  while (!base_url_.empty() && base_url_.back() == '/') base_url_.pop_back();
  // Without a store the tokens are kept by a MemoryCredentialStore. Nothing is loaded yet.
  tokens_->store = store ? std::move(store) : std::make_shared<accounts::MemoryCredentialStore>();
}

Client::~Client() = default;

void Client::OnSignedOut(std::function<void()> handler) {
  std::lock_guard<std::mutex> lock(mu_);
  on_signed_out_ = std::move(handler);
}

// As the first use of the tokens this may read the store, and then waits for it while holding the
// lock.
bool Client::IsSignedIn() const {
  std::lock_guard<std::mutex> lock(tokens_->mu);
  return tokens_->currentLocked().has_value();
}

void Client::SetCredentials(std::optional<accounts::Credentials> creds) {
  std::lock_guard<std::mutex> lock(tokens_->mu);
  tokens_->setLocked(std::move(creds));
}

std::string Client::url(std::string_view path, const client::Query& query) const {
  return joinURL(base_url_, path, query);
}

Result<std::string> Client::execute(const Context& ctx, const std::string& token, const Request& req) const {
  return executeWith(ctx, base_url_, *http_, token, req);
}

Result<std::string> Client::perform(const Context& ctx, const Request& req) {
  if (req.Unauthenticated) return execute(ctx, "", req);
  Result<std::string> out = performAuthenticated(ctx, req);
  // Only the signed-out kind reaches the handler. Network failures and other refusals leave the
  // session alone.
  if (!out.ok() && IsSignedOut(out.error())) signedOut();
  return out;
}

void Client::signedOut() {
  std::function<void()> handler;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Copied so that the lock is released before the call; a handler that calls OnSignedOut would
    // otherwise deadlock.
    handler = on_signed_out_;
  }
  if (handler) handler();
}

Result<std::string> Client::performAuthenticated(const Context& ctx, const Request& req) {
  Result<accounts::Credentials> creds = freshCredentials(ctx);
  if (!creds.ok()) return std::move(creds).error();
  Result<std::string> out = execute(ctx, creds->Token, req);
  if (out.ok() || statusOf(out.error()) != 401) return out;
  // Passes the token that was refused, so `renew` can tell whether another request has already
  // replaced it.
  Result<accounts::Credentials> renewed = renew(ctx, creds->Token);
  if (!renewed.ok()) return std::move(renewed).error();
  // The second and last try: another 401 is returned as a status error, so there is no loop.
  return execute(ctx, renewed->Token, req);
}

Result<accounts::Credentials> Client::freshCredentials(const Context& ctx) {
  std::optional<accounts::Credentials> current;
  {
    std::lock_guard<std::mutex> lock(tokens_->mu);
    // Copied out because `renew` locks the same mutex, which is not recursive.
    current = tokens_->currentLocked();
  }
  if (!current) return ErrSignedOut();
  // Renews ahead of expiry only if there is a refresh token; without one the token is used until
  // the server refuses it.
  if (!current->RefreshToken.empty() && jwtExpiresSoon(current->Token, kRenewWindow, absl::Now())) {
    return renew(ctx, current->Token);
  }
  return *current;
}

Result<accounts::Credentials> Client::renew(const Context& ctx, const std::string& stale) {
  std::shared_ptr<Renewal> renewal;
  {
    std::unique_lock<std::mutex> lock(tokens_->mu);
    const auto& current = tokens_->currentLocked();
    // Another caller got there first. If A and B are both refused with "t1" and A's refresh has
    // stored "t2", B takes "t2" here without a second refresh.
    if (current && current->Token != stale) return *current;
    renewal = tokens_->inFlight;
    if (!renewal) {
      if (!tokens_->current || tokens_->current->RefreshToken.empty()) return ErrSignedOut();
      renewal = std::make_shared<Renewal>();
      tokens_->inFlight = renewal;
      // The refresh runs on its own thread so that this caller can give up (its context ended)
      // without cutting short a renewal that others wait for.
      std::thread([tokens = tokens_, renewal, base = base_url_, http = http_,
                   refresh_token = tokens_->current->RefreshToken] {
        // Runs without the lock, so token reads are not held up by the network. The thread uses
        // its captured copies and not `this`, so the client may be destroyed meanwhile.
        Result<accounts::Credentials> fresh = refreshWith(base, *http, refresh_token);
        {
          std::lock_guard<std::mutex> inner(tokens->mu);
          if (fresh.ok()) {
            // Storing the tokens and clearing `inFlight` share one locked section. Otherwise a
            // caller could find the old token with no refresh running and start another with a
            // refresh token already used.
            tokens->setLocked(*fresh);
            renewal->fresh = *fresh;
          } else if (int status = statusOf(fresh.error()); status == 401 || status == 403) {
            // 401 or 403 means the refresh token itself was refused, so the credentials are
            // dropped. Failures such as a timeout or a 500 keep them, and a later request can try
            // again.
            tokens->setLocked(std::nullopt);
            renewal->err = ErrSignedOut();
          } else {
            renewal->err = fresh.error();
          }
          tokens->inFlight.reset();
        }
        // Comes after the results are written, because waiters read them without the lock.
        renewal->done.Notify();
      }).detach();
    }
  }
  // Ends only this caller's wait; the refresh goes on and still stores its tokens.
  if (!renewal->done.WaitForNotification(ctx)) return *ctx.Err();
  if (renewal->err) return *renewal->err;
  return renewal->fresh;
}

// Returns the new tokens without storing them or joining a renewal in progress.
Result<accounts::Credentials> Client::refresh(const std::string& refresh_token) const {
  return refreshWith(base_url_, *http_, refresh_token);
}

Status Client::Do(const Context& ctx, const Request& req) {
  Result<std::string> body = perform(ctx, req);
  if (!body.ok()) return std::move(body).error();
  return OkStatus();
}

Result<std::string> Client::Data(const Context& ctx, const Request& req) {
  return perform(ctx, req);
}

Result<models::User> Client::Me(const Context& ctx) {
  MeEnvelope envelope;
  Request req;
  req.Path = "api/auth/me";
  if (Status s = Do(ctx, req, envelope); !s.ok()) return std::move(s).error();
  return std::move(envelope.user);
}

void Client::RevokeSession(const Context& ctx) {
  std::optional<accounts::Credentials> current;
  {
    std::lock_guard<std::mutex> lock(tokens_->mu);
    current = tokens_->currentLocked();
  }
  // Without a refresh token there is nothing to revoke, so no request is sent.
  if (!current || current->RefreshToken.empty()) return;
  Request req;
  req.Method = "POST";
  req.Path = "api/auth/session/revoke";
  req.Body = nlohmann::ordered_json{{"refresh_token", current->RefreshToken}};
  // Keeps the call from renewing first, which could replace the very token it names.
  req.Unauthenticated = true;
  // The outcome is dropped on purpose: a failed revocation is not reported.
  std::ignore = perform(ctx, req);
}

}  // namespace zem::client
