#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/accounts/durable_file.h"
#include "core/common/result.h"
#include "core/models/json.h"

namespace zem::accounts {

// Whether a message's remote images wait for the user, and the senders whose images always show.
struct RemoteImageSettings {
  bool Ask = true;
  std::vector<std::string> Senders;  // addresses in lower case, in the order they were allowed
  bool operator==(const RemoteImageSettings&) const = default;
  static constexpr auto fields() {
    using models::Key;
    return std::tuple{Key("ask", &RemoteImageSettings::Ask), Key("senders", &RemoteImageSettings::Senders)};
  }
};

// Each account's RemoteImageSettings, one small file per account in `folder`, replaced durably on every
// change. Safe to call from any thread; changes of one store never overwrite each other.
class RemoteImageStore {
 public:
  explicit RemoteImageStore(std::string folder, FileCalls calls = FileCalls::System())
      : folder_(std::move(folder)), calls_(std::move(calls)) {}

  // The defaults (ask, nobody allowed) while the account has no file, or one that does not decode.
  Result<RemoteImageSettings> Get(std::string_view account) const;
  // The sender's address is trimmed and lower-cased; blank text is refused.
  Result<RemoteImageSettings> Allow(std::string_view account, std::string_view sender);
  Result<RemoteImageSettings> Forget(std::string_view account, std::string_view sender);
  Result<RemoteImageSettings> SetAsk(std::string_view account, bool ask);

  // The file that holds the account's settings.
  std::string PathOf(std::string_view account) const;

 private:
  template <typename Fn>
  Result<RemoteImageSettings> change(std::string_view account, Fn&& fn);

  const std::string folder_;
  const FileCalls calls_;
  std::mutex mu_;  // held across a change's read and write, so that two changes keep both
};

}  // namespace zem::accounts
