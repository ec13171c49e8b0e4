#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/accounts/account.h"
#include "core/models/schema.h"

namespace zem::accounts {

// The contents of "accounts.json".
struct RegistryData {
  std::vector<Account> Accounts;  // in the order of their last sign-in
  std::string Current;            // may name an ID that is not in Accounts
  // Account ID → searches, newest first. Absent until something creates it; once present it stays,
  // even when empty, so that removing a search of an account without any leaves an empty list.
  std::optional<std::map<std::string, std::vector<std::string>>> RecentSearches;

  bool operator==(const RegistryData&) const = default;
  static constexpr auto fields() {
    using models::Key;
    return std::tuple{Key("accounts", &RegistryData::Accounts),
                      Key("current", &RegistryData::Current, models::kOpt),
                      Key("recent_searches", &RegistryData::RecentSearches, models::kOpt)};
  }
};

// Keys in a fixed order ("accounts", "current", "recent_searches"; each account "id", "email",
// "display_name", "server_url"), empty optional keys left out, two-space indent, no final newline.
std::string EncodeRegistry(const RegistryData& data);

// The decoded contents, or none when the text is not JSON of that shape. Unknown keys are ignored.
std::optional<RegistryData> DecodeRegistry(std::string_view text);

}  // namespace zem::accounts
