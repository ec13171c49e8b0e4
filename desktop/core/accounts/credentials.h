#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/models/schema.h"

namespace zem::accounts {

// One token pair: the bearer token and the token that renews it.
struct Credentials {
  std::string Token;
  std::string RefreshToken;  // may be empty

  bool operator==(const Credentials&) const = default;
  static constexpr auto fields() {
    using models::Key;
    return std::tuple{Key("token", &Credentials::Token),
                      Key("refresh_token", &Credentials::RefreshToken, models::kOpt)};
  }
};

// {"token": …, "refresh_token": …} in that order; refresh_token left out when empty.
std::string EncodeCredentials(const Credentials& creds);
// The decoded pair, or none when the text is not such an object or the access token is empty.
std::optional<Credentials> DecodeCredentials(std::string_view text);

// Where a server client keeps its tokens. None of the operations fails: a store that cannot work
// behaves as if nothing were stored. Implementations must not call back into the client, which calls
// Save and Clear while holding its own lock.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  virtual void Clear() = 0;
  virtual std::optional<Credentials> Load() = 0;
  virtual void Save(const Credentials& creds) = 0;
};

// Tokens held in memory only, for the duration of a sign-in exchange.
class MemoryCredentialStore final : public CredentialStore {
 public:
  void Clear() override;
  std::optional<Credentials> Load() override;
  void Save(const Credentials& creds) override;

 private:
  std::mutex mu_;
  std::optional<Credentials> creds_;
};

}  // namespace zem::accounts
