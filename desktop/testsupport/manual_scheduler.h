#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/common/scheduler.h"

namespace zem::testing {

// Timers that fire only when told to, on the caller's thread: for tests that must not sleep.
//
//   auto timers = std::make_shared<ManualScheduler>();
//   Debounce d(ctx, timers, absl::Seconds(1), run);
//   d.Arm();
//   timers->FireAll();  // runs `run` now
class ManualScheduler : public Scheduler {
 public:
  std::unique_ptr<Timer> After(const Context& ctx, absl::Duration delay,
                               std::function<void(const Context&)> fn) override;

  // Timers neither fired, stopped nor ended by their context.
  size_t Pending() const;
  // The delays of the pending timers, in the order they were started.
  std::vector<absl::Duration> PendingDelays() const;
  // Every timer ever started.
  size_t Started() const;
  // Runs every pending timer once; returns how many ran.
  size_t FireAll();

 private:
  struct Slot {
    Context ctx;
    absl::Duration delay;
    std::function<void(const Context&)> fn;
    std::atomic<bool> stopped{false};
    bool fired = false;
  };
  class ManualTimer;
  static bool pending(const Slot& slot);

  mutable std::mutex mu_;
  std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace zem::testing
