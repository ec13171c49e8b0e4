#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <absl/time/time.h>
#include <nlohmann/json.hpp>

#include "core/accounts/credentials.h"
#include "core/client/api_error.h"
#include "core/client/transfer_engine.h"
#include "core/common/context.h"
#include "core/common/result.h"
#include "core/models/json.h"
#include "core/models/people.h"

namespace zem::client {

using Query = std::map<std::string, std::vector<std::string>>;  // keys in ascending byte order

// One server call.
struct Request {
  std::string Method = "GET";
  std::string Path;  // below the base address; leading "/" are ignored
  client::Query Query;
  std::optional<nlohmann::ordered_json> Body;
  // Sent as "Idempotency-Key" when not empty: the server answers a repeat of the key with its first answer.
  std::string IdempotencyKey;
  // No token, no renewal, no signed-out handling: sign-in, refresh and revocation.
  bool Unauthenticated = false;
};

// One event of the server's event stream.
struct StreamEvent {
  std::string Name;       // "message" when the server gave none
  std::string MailboxID;  // for "mailbox_update" only
  bool operator==(const StreamEvent&) const = default;
};

struct TokenHolder;

// The program's way to one account's server: bearer tokens renewed ahead of expiry and once after a
// refusal (one renewal at a time), every failure turned into an error with fixed words.
class Client {
 public:
  // Without an engine the client uses the process's shared one.
  Client(std::string base_url, std::shared_ptr<accounts::CredentialStore> store,
         std::shared_ptr<TransferEngine> http = nullptr);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  const std::string& BaseURL() const { return base_url_; }
  const std::shared_ptr<TransferEngine>& HTTP() const { return http_; }

  // Called, on the failing request's thread and without any lock of the client, whenever a request
  // fails because the client is signed out.
  void OnSignedOut(std::function<void()> handler);
  bool IsSignedIn() const;
  // Replaces the tokens and saves them to the store, or clears the store.
  void SetCredentials(std::optional<accounts::Credentials> creds);

  // Any 2xx answer is success; the body is ignored.
  Status Do(const Context& ctx, const Request& req);
  // Decodes the 2xx answer into `dest`.
  template <models::Codable T>
  Status Do(const Context& ctx, const Request& req, T& dest);
  // The 2xx answer's bytes.
  Result<std::string> Data(const Context& ctx, const Request& req);

  // The signed-in user, from "api/auth/me".
  Result<models::User> Me(const Context& ctx);
  // Asks the server to end this session's refresh token; best effort, tokens stay as they are.
  void RevokeSession(const Context& ctx);

  // Follows the server's event stream until `ctx` ends or the session has ended for good,
  // reconnecting after 1, 2, 4 … 60 seconds. `on_event` runs on this thread, in stream order.
  void Follow(const Context& ctx, const std::function<void(const StreamEvent&)>& on_event);

  // Waits between stream attempts; true when the whole delay passed. Tests replace it.
  using Sleeper = std::function<bool(const Context&, absl::Duration)>;
  void SetFollowSleeper(Sleeper sleeper) { sleeper_ = std::move(sleeper); }

  // Internal steps, public for the endpoint modules and the tests.
  std::string url(std::string_view path, const client::Query& query) const;
  Result<std::string> execute(const Context& ctx, const std::string& token, const Request& req) const;
  Result<std::string> perform(const Context& ctx, const Request& req);
  Result<std::string> performAuthenticated(const Context& ctx, const Request& req);
  Result<accounts::Credentials> freshCredentials(const Context& ctx);
  // Renews after `stale` was refused; one refresh runs at a time and every waiter takes its result.
  Result<accounts::Credentials> renew(const Context& ctx, const std::string& stale);
  Result<accounts::Credentials> refresh(const std::string& refresh_token) const;
  // One connection to the stream; `accepted` runs once the server has accepted it.
  Status followEvents(const Context& ctx, const std::function<void(const StreamEvent&)>& on_event,
                      const std::function<void()>& accepted);
  Result<HttpRequest> streamRequest(const Context& ctx, std::string_view path);

 private:
  void signedOut();

  std::string base_url_;
  std::shared_ptr<TransferEngine> http_;
  std::shared_ptr<TokenHolder> tokens_;
  mutable std::mutex mu_;
  std::function<void()> on_signed_out_;
  Sleeper sleeper_;
};

// A client whose tokens are what `store` holds; without an engine it uses the process's shared one.
inline std::shared_ptr<Client> NewClient(std::string base_url,
                                         std::shared_ptr<accounts::CredentialStore> store,
                                         std::shared_ptr<TransferEngine> http = nullptr) {
  return std::make_shared<Client>(std::move(base_url), std::move(store), std::move(http));
}

// How long a token must still be valid for to be used without renewing it first.
inline constexpr absl::Duration kRenewWindow = absl::Minutes(5);

// Form encoding (application/x-www-form-urlencoded), keys in ascending byte order.
std::string EncodeQuery(const client::Query& query);

template <models::Codable T>
Status Client::Do(const Context& ctx, const Request& req, T& dest) {
  Result<std::string> body = perform(ctx, req);
  if (!body.ok()) return std::move(body).error();
  Result<T> decoded = models::Decode<T>(*body);
  if (!decoded.ok()) {
    const Error& e = decoded.error();
    return UnreadableError(e.detail.empty() ? e.message : e.detail);
  }
  dest = std::move(decoded).value();
  return OkStatus();
}

}  // namespace zem::client
