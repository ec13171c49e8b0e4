/*
 * Stores each account's remote-image choices in a JSON file of its own. Nothing is cached: Get
 * decodes the file on each call, and the three setters go through change, which reads, edits and
 * writes back under one lock. Senders are normalized first, so adding and removing compare equal
 * spellings.
 */
#include "core/accounts/remote_images.h"

#include <algorithm>
#include <cstdio>

#include "core/common/unicode.h"

namespace zem::accounts {

namespace {

Result<std::string> senderKey(std::string_view sender) {
  std::string key = text::ToLower(text::TrimSpace(sender));
  if (key.empty()) return Error::Invalid("No sender was given.");
  return key;
}

}  // namespace

std::string RemoteImageStore::PathOf(std::string_view account) const {
  // Account IDs come from the server: anything outside a plain set is escaped, so no ID names another file.
  std::string name;
  for (unsigned char c : account) {
    // A leading dot is escaped, so ".." becomes "%2E.", and "a/b" becomes "a%2Fb". The percent
    // sign itself turns into "%25", which keeps literal text distinct from an escape.
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '_' || (c == '.' && !name.empty());
    if (plain) {
      name += static_cast<char>(c);
    } else {
      // Room for the percent sign, two hex digits and the terminating null.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      name += escaped;
    }
  }
  return folder_ + "/" + name + ".json";
}

Result<RemoteImageSettings> RemoteImageStore::Get(std::string_view account) const {
  auto contents = ReadFileIfExists(PathOf(account));
  if (!contents.ok()) return std::move(contents).error();
  if (!contents->has_value()) return RemoteImageSettings{};
  // A broken file counts as none; the next change replaces it.
  auto decoded = models::Decode<RemoteImageSettings>(**contents);
  return decoded.ok() ? *decoded : RemoteImageSettings{};
}

template <typename Fn>
Result<RemoteImageSettings> RemoteImageStore::change(std::string_view account, Fn&& fn) {
  // Get takes no lock itself, so calling it with mu_ held cannot deadlock.
  std::lock_guard lock(mu_);
  auto settings = Get(account);
  if (!settings.ok()) return settings;
  // The callback returns whether it changed anything; if not, the settings are returned without a
  // write.
  if (!fn(*settings)) return settings;
  std::string path = PathOf(account);
  RemoveAbandonedTemporaryFiles(path);
  if (Status s = ReplaceFileDurably(path, models::Encode(*settings), calls_); !s.ok())
    return std::move(s).error();
  return settings;
}

Result<RemoteImageSettings> RemoteImageStore::Allow(std::string_view account, std::string_view sender) {
  auto key = senderKey(sender);
  if (!key.ok()) return std::move(key).error();
  return change(account, [&](RemoteImageSettings& s) {
    if (std::ranges::find(s.Senders, *key) != s.Senders.end()) return false;
    s.Senders.push_back(*key);
    return true;
  });
}

Result<RemoteImageSettings> RemoteImageStore::Forget(std::string_view account, std::string_view sender) {
  auto key = senderKey(sender);
  if (!key.ok()) return std::move(key).error();
  // An address that was not listed erases nothing, so no file is written.
  return change(account, [&](RemoteImageSettings& s) { return std::erase(s.Senders, *key) > 0; });
}

Result<RemoteImageSettings> RemoteImageStore::SetAsk(std::string_view account, bool ask) {
  return change(account, [&](RemoteImageSettings& s) {
    // Asking is the default, so SetAsk(true) for an account without a file creates none.
    if (s.Ask == ask) return false;
    s.Ask = ask;
    return true;
  });
}

}  // namespace zem::accounts
