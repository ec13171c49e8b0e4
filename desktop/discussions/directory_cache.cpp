/*
 * Stores the first successful load in an optional and hands out copies, so callers never hold a
 * reference into guarded state.
 */
#include "discussions/directory_cache.h"

namespace zem::discussions {

Result<std::vector<models::DirectoryEntry>> DirectoryCache::Get(const Context& ctx,
                                                                const DirectoryLoad& load) {
  {
    std::lock_guard lk(mu_);
    if (entries_) return *entries_;
  }
  auto loaded = load(ctx);
  if (!loaded.ok()) return std::move(loaded).error();
  std::lock_guard lk(mu_);
  // Copied before the value is moved out below; the reverse order would keep an emptied list.
  entries_ = *loaded;
  return std::move(loaded).value();
}

std::optional<std::vector<models::DirectoryEntry>> DirectoryCache::Peek() const {
  std::lock_guard lk(mu_);
  return entries_;
}

}  // namespace zem::discussions
