/*
 * Holds the account list in memory and rewrites the whole file after a change. OpenRegistry loads
 * the file once; from then on reads are answered from data_ alone. A change takes mu_, edits data_
 * and calls saveLocked before letting go of the lock, so files are written in the same order as
 * the changes they contain.
 */
#include "core/accounts/registry.h"

#include <algorithm>

#include "core/common/unicode.h"

namespace zem::accounts {
namespace {

// Simple case folding: upper-then-lower joins every case variant of a letter, except that the
// Turkic dotted capital I and dotless small i fold only to themselves.
char32_t foldCase(char32_t c) {
  if (c == U'\u0130' || c == U'\u0131') return c;
  return text::ToLower(text::ToUpper(c));
}

// Compares code points rather than bytes, because case variants may differ in UTF-8 length: the
// Kelvin sign takes three bytes, "k" one.
bool equalFold(std::string_view a, std::string_view b) {
  const std::u32string ra = text::DecodeUTF8(a);
  const std::u32string rb = text::DecodeUTF8(b);
  return std::equal(ra.begin(), ra.end(), rb.begin(), rb.end(),
                    [](char32_t x, char32_t y) { return x == y || foldCase(x) == foldCase(y); });
}

}  // namespace

Result<std::unique_ptr<Registry>> OpenRegistry(std::string path, FileCalls calls) {
  // The constructor is private and this function is a friend; std::make_unique is not, hence the
  // plain new.
  std::unique_ptr<Registry> reg(new Registry(std::move(path), std::move(calls)));
  RemoveAbandonedTemporaryFiles(reg->path_);
  auto contents = ReadFileIfExists(reg->path_);
  if (!contents.ok()) return std::move(contents).error();
  if (contents->has_value()) {
    // A broken file is no error: the registry starts empty and the next change overwrites it.
    if (auto data = DecodeRegistry(**contents)) reg->data_ = std::move(*data);
  }
  return reg;
}

std::vector<Account> Registry::Accounts() const {
  std::lock_guard lock(mu_);
  return data_.Accounts;
}

std::optional<Account> Registry::Current() const {
  std::lock_guard lock(mu_);
  for (const auto& a : data_.Accounts) {
    if (a.ID == data_.Current) return a;
  }
  if (data_.Accounts.empty()) return std::nullopt;
  return data_.Accounts.front();
}

Status Registry::SetCurrent(std::string_view id) {
  std::lock_guard lock(mu_);
  data_.Current = id;
  return saveLocked();
}

Status Registry::Upsert(const Account& account) {
  std::lock_guard lock(mu_);
  // Erasing and appending, instead of assigning in place, is what keeps the list in order of last
  // sign-in.
  std::erase_if(data_.Accounts, [&](const Account& a) { return a.ID == account.ID; });
  data_.Accounts.push_back(account);
  data_.Current = account.ID;
  return saveLocked();
}

Status Registry::Remove(std::string_view id) {
  std::lock_guard lock(mu_);
  std::erase_if(data_.Accounts, [&](const Account& a) { return a.ID == id; });
  if (data_.RecentSearches) data_.RecentSearches->erase(std::string(id));
  // Must follow the erase, so that front() is an account that stays. With none left the ID becomes
  // empty.
  if (data_.Current == id) data_.Current = data_.Accounts.empty() ? std::string() : data_.Accounts.front().ID;
  return saveLocked();
}

std::vector<std::string> Registry::RecentSearches(std::string_view id) const {
  std::lock_guard lock(mu_);
  if (!data_.RecentSearches) return {};
  const auto it = data_.RecentSearches->find(std::string(id));
  if (it == data_.RecentSearches->end()) return {};
  return it->second;
}

Status Registry::RecordSearch(std::string_view id, std::string_view search) {
  const std::string_view trimmed = text::TrimSpace(search);
  if (trimmed.empty()) return OkStatus();
  std::lock_guard lock(mu_);
  if (!data_.RecentSearches) data_.RecentSearches.emplace();
  auto& list = (*data_.RecentSearches)[std::string(id)];
  std::vector<std::string> next;
  next.reserve(kMaxRecentSearches);
  next.emplace_back(trimmed);
  for (auto& s : list) {
    // The new text already fills one slot, so at most seven older ones follow. With q8 to q1
    // stored, recording q9 keeps q8 to q2.
    if (next.size() == kMaxRecentSearches) break;
    if (!equalFold(s, trimmed)) next.push_back(std::move(s));
  }
  list = std::move(next);
  return saveLocked();
}

Status Registry::RemoveSearch(std::string_view id, std::string_view search) {
  std::lock_guard lock(mu_);
  if (data_.RecentSearches) {
    // Creates an empty list if the account had none.
    auto& list = (*data_.RecentSearches)[std::string(id)];
    std::erase_if(list, [&](const std::string& s) { return s == search; });
  }
  return saveLocked();
}

// The caller must already hold mu_, which is not recursive and so cannot be taken again here.
Status Registry::saveLocked() {
  return ReplaceFileDurably(path_, EncodeRegistry(data_), calls_);
}

}  // namespace zem::accounts
