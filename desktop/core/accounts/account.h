#pragma once

#include <string>
#include <tuple>

#include "core/models/schema.h"

namespace zem::accounts {

// One account signed in on this computer. ID is its identity: a registry never holds two with one ID.
struct Account {
  std::string ID;
  std::string Email;
  std::string DisplayName;  // may be empty
  std::string ServerURL;    // "http://" or "https://", no trailing "/"

  // DisplayName, unchanged, unless it is blank; then Email.
  const std::string& Name() const;

  bool operator==(const Account&) const = default;
  // The same keys in "accounts.json" and on the bridge.
  static constexpr auto fields() {
    using models::Key;
    return std::tuple{Key("id", &Account::ID), Key("email", &Account::Email),
                      Key("display_name", &Account::DisplayName, models::kOpt),
                      Key("server_url", &Account::ServerURL)};
  }
};

}  // namespace zem::accounts
