#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "core/common/context.h"

namespace zem::bridge {

// The contexts of calls in flight by the id the page gave them, so that a cancel can end them.
class CallTracker {
 public:
  class Scope {
   public:
    Scope(Scope&&) = delete;
    Scope& operator=(Scope&&) = delete;
    ~Scope();
    const Context& context() const { return ctx_; }

   private:
    friend class CallTracker;
    Scope(CallTracker* tracker, std::string id, Context ctx);
    CallTracker* tracker_;
    std::string id_;
    Context ctx_;
    std::multimap<std::string, Context>::iterator it_;
  };

  // A new context under `parent` for the call `id`, tracked while the scope lives. An empty id is
  // not tracked. A call whose cancel arrived first starts cancelled.
  [[nodiscard]] std::unique_ptr<Scope> Begin(std::string id, const Context& parent);
  void Cancel(std::string_view id);
  size_t InFlight() const;

 private:
  // Cancels that found no call are remembered, a bounded number of them, since the cancel may
  // overtake its call on another connection.
  static constexpr size_t kEarlyCancels = 256;

  mutable std::mutex mu_;
  std::multimap<std::string, Context> calls_;
  std::set<std::string, std::less<>> early_;
  std::deque<std::string> early_order_;
};

}  // namespace zem::bridge
