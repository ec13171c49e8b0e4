/*
 * Ties call ids to cancellable contexts under one mutex. Begin enters a call and its Scope's
 * destructor takes it out, so the tracker must outlive its scopes. A cancel that finds no call is
 * kept in early_ and early_order_, which hold the same ids, until Begin claims it or newer ones
 * push it out.
 */
#include "bridge/call_tracker.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace zem::bridge {

CallTracker::Scope::Scope(CallTracker* tracker, std::string id, Context ctx)
    : tracker_(tracker), id_(std::move(id)), ctx_(std::move(ctx)) {}

CallTracker::Scope::~Scope() {
  // Begin leaves it_ unset for an empty id, so there is nothing to erase.
  if (id_.empty()) return;
  std::lock_guard lock(tracker_->mu_);
  tracker_->calls_.erase(it_);
}

std::unique_ptr<CallTracker::Scope> CallTracker::Begin(std::string id, const Context& parent) {
  Context ctx = parent.WithCancel();
  std::unique_ptr<Scope> scope(new Scope(this, id, ctx));
  if (id.empty()) return scope;
  std::lock_guard lock(mu_);
  if (auto early = early_.find(id); early != early_.end()) {
    early_.erase(early);
    // Left in the order, it would count against the bound and push out cancels still waiting.
    early_order_.erase(std::find(early_order_.begin(), early_order_.end(), id));
    ctx.Cancel();
  }
  scope->it_ = calls_.emplace(std::move(id), ctx);
  return scope;
}

void CallTracker::Cancel(std::string_view id) {
  std::vector<Context> found;
  {
    std::lock_guard lock(mu_);
    // Ids may repeat: each call in flight under this one is collected.
    auto [first, last] = calls_.equal_range(std::string(id));
    for (auto it = first; it != last; ++it) found.push_back(it->second);
    if (found.empty() && !id.empty() && !early_.contains(id)) {
      early_.emplace(id);
      early_order_.emplace_back(id);
      // The 257th waiting id drops the oldest.
      while (early_order_.size() > kEarlyCancels) {
        early_.erase(early_order_.front());
        early_order_.pop_front();
      }
    }
  }
  // Outside the lock: cancelling runs the context's callbacks.
  for (const Context& ctx : found) ctx.Cancel();
}

size_t CallTracker::InFlight() const {
  std::lock_guard lock(mu_);
  return calls_.size();
}

}  // namespace zem::bridge
