#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/accounts/account.h"
#include "core/accounts/durable_file.h"
#include "core/accounts/registry_codec.h"
#include "core/common/result.h"

namespace zem::accounts {

// How many recent searches each account keeps.
inline constexpr size_t kMaxRecentSearches = 8;

// The accounts signed in on this computer, the current one, and each account's recent searches,
// kept in "accounts.json". Every change is written to disk before it returns. Safe to call from any
// thread; results are copies.
class Registry {
 public:
  const std::string& path() const { return path_; }

  std::vector<Account> Accounts() const;
  // The account named by `current`, else the first account, else none.
  std::optional<Account> Current() const;
  // Callers check that the account exists; the registry does not.
  Status SetCurrent(std::string_view id);
  // Adds the account or replaces the one with its ID, moves it to the end and makes it current.
  Status Upsert(const Account& account);
  // Also drops the account's searches; a removed current account passes the role to the first left.
  Status Remove(std::string_view id);

  std::vector<std::string> RecentSearches(std::string_view id) const;
  // Puts the trimmed text first, dropping earlier entries equal to it ignoring case; keeps eight.
  // Blank text changes nothing and writes nothing.
  Status RecordSearch(std::string_view id, std::string_view search);
  // Removes entries equal to the text exactly (case counts, no trimming).
  Status RemoveSearch(std::string_view id, std::string_view search);

 private:
  friend Result<std::unique_ptr<Registry>> OpenRegistry(std::string path, FileCalls calls);
  Registry(std::string path, FileCalls calls) : path_(std::move(path)), calls_(std::move(calls)) {}

  // The in-memory change is kept even when saving fails; the next successful save writes it.
  Status saveLocked();

  const std::string path_;
  const FileCalls calls_;
  mutable std::mutex mu_;
  RegistryData data_;
};

// A missing file opens as an empty registry (nothing is created yet) and a file that does not decode
// as one that the next change overwrites; any other read failure is an error.
Result<std::unique_ptr<Registry>> OpenRegistry(std::string path, FileCalls calls = FileCalls::System());

}  // namespace zem::accounts
