#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include <absl/time/time.h>

#include "core/common/context.h"

namespace zem {

// Threads for work that mostly waits (a request to a server, an event stream, a kept-alive connection).
// A thread starts when work arrives and no idle one is left, up to a cap; past the cap, work queues in
// order of arrival. So a few held jobs never keep short ones waiting, and a burst costs at most `cap`
// threads. A thread idle for `idle_exit` ends.
//
//   WorkPool pool(128);
//   pool.Run(ctx, [] { Answer(); }, [] { AnswerCancelled(); });
class WorkPool {
 public:
  explicit WorkPool(size_t cap, absl::Duration idle_exit = absl::InfiniteDuration());
  // Shutdown.
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // Runs `work` on a pool thread. Work given after Shutdown is dropped.
  void Run(std::function<void()> work);
  // The same, unless `ctx` ends while the work still waits for a thread: then it leaves the queue and
  // `dropped` runs instead, at once, on the thread that ended the context (or here, when it has already
  // ended). Exactly one of the two runs, except after Shutdown, when `dropped` does.
  void Run(const Context& ctx, std::function<void()> work, std::function<void()> dropped);

  // Runs what is queued, then ends the threads and waits for them.
  void Shutdown();

  size_t Threads() const;
  size_t Idle() const;
  size_t Queued() const;
  // The most threads that were running at once.
  size_t MostThreads() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace zem
