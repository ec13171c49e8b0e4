#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "core/common/context.h"
#include "core/common/result.h"
#include "core/models/discussions.h"

namespace zem::discussions {

using DirectoryLoad = std::function<Result<std::vector<models::DirectoryEntry>>(const Context&)>;

// The organisation directory of one session: read from the server on first use and then kept, an empty
// answer (a 403 included) too; a failed read is not kept, so the next call asks again. The lock guards
// the list only and is never held while the server is asked, so two first calls may both ask; the
// answer stored last wins.
//
// Wiring: the session holds one (a new session starts without a directory) and the service's Directory
// operation calls Get with the call's context and a load over the session's client.
class DirectoryCache {
 public:
  Result<std::vector<models::DirectoryEntry>> Get(const Context& ctx, const DirectoryLoad& load);
  // The kept list; none until a load has succeeded.
  std::optional<std::vector<models::DirectoryEntry>> Peek() const;

 private:
  mutable std::mutex mu_;
  std::optional<std::vector<models::DirectoryEntry>> entries_;
};

}  // namespace zem::discussions
