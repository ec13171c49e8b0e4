#include "core/common/work_pool.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zem {

struct WorkPool::State {
  struct Job {
    uint64_t id = 0;
    std::function<void()> work;
    std::function<void()> dropped;
    Context::Registration on_cancel;
  };

  size_t cap;
  absl::Duration idle_exit;

  mutable std::mutex mu;
  std::condition_variable wake;
  std::list<Job> jobs;
  std::map<std::thread::id, std::thread> threads;
  // Threads that ended on their own, to be joined by the next caller.
  std::vector<std::thread> finished;
  size_t idle = 0;
  size_t most = 0;
  uint64_t next_id = 1;
  bool stopping = false;

  State(size_t c, absl::Duration idle_after) : cap(std::max<size_t>(c, 1)), idle_exit(idle_after) {}

  // Idle threads take queued jobs one each; a job none of them will take gets a new thread.
  void startThreadLocked(const std::shared_ptr<State>& self) {
    if (jobs.size() <= idle || threads.size() >= cap) {
      wake.notify_one();
      return;
    }
    std::thread t([self] { self->work(); });
    auto id = t.get_id();
    threads.emplace(id, std::move(t));
    most = std::max(most, threads.size());
  }

  bool waitForJob(std::unique_lock<std::mutex>& lock) {
    auto ready = [this] { return stopping || !jobs.empty(); };
    if (idle_exit == absl::InfiniteDuration()) {
      wake.wait(lock, ready);
      return true;
    }
    return wake.wait_for(lock, absl::ToChronoNanoseconds(idle_exit), ready);
  }

  void work() {
    std::unique_lock lock(mu);
    for (;;) {
      ++idle;
      waitForJob(lock);
      --idle;
      if (jobs.empty()) break;  // stopping, or idle for long enough
      Job job = std::move(jobs.front());
      jobs.pop_front();
      lock.unlock();
      // From here a cancel reaches the work through its context, not the queue.
      job.on_cancel = {};
      job.work();
      job = {};
      lock.lock();
    }
    // Shutdown has taken every thread to join; otherwise the next caller joins this one.
    if (auto it = threads.find(std::this_thread::get_id()); it != threads.end()) {
      finished.push_back(std::move(it->second));
      threads.erase(it);
    }
  }

  // Called when a queued job's context ends: the job leaves the queue and is answered as dropped.
  static void cancelQueued(const std::weak_ptr<State>& weak, uint64_t id) {
    auto self = weak.lock();
    if (!self) return;
    State::Job job;
    {
      std::lock_guard lock(self->mu);
      auto it = std::find_if(self->jobs.begin(), self->jobs.end(), [id](const Job& j) { return j.id == id; });
      if (it == self->jobs.end()) return;  // a thread took it already
      job = std::move(*it);
      self->jobs.erase(it);
    }
    if (job.dropped) job.dropped();
  }
};

namespace {

void joinAll(std::vector<std::thread>& threads) {
  for (auto& t : threads) {
    // A job that shuts its own pool down cannot wait for itself.
    if (t.get_id() == std::this_thread::get_id()) {
      t.detach();
    } else {
      t.join();
    }
  }
}

}  // namespace

WorkPool::WorkPool(size_t cap, absl::Duration idle_exit) : state_(std::make_shared<State>(cap, idle_exit)) {}

WorkPool::~WorkPool() {
  Shutdown();
}

void WorkPool::Run(std::function<void()> work) {
  std::vector<std::thread> ended;
  {
    std::lock_guard lock(state_->mu);
    if (state_->stopping) return;
    state_->jobs.push_back(State::Job{state_->next_id++, std::move(work), nullptr, {}});
    state_->startThreadLocked(state_);
    ended.swap(state_->finished);
  }
  joinAll(ended);
}

void WorkPool::Run(const Context& ctx, std::function<void()> work, std::function<void()> dropped) {
  std::vector<std::thread> ended;
  {
    std::lock_guard lock(state_->mu);
    if (!state_->stopping) {
      uint64_t id = state_->next_id++;
      // The context's callbacks run outside its own lock, so taking it under ours cannot deadlock.
      auto on_cancel =
          ctx.OnCancel([weak = std::weak_ptr<State>(state_), id] { State::cancelQueued(weak, id); });
      if (on_cancel) {
        state_->jobs.push_back(State::Job{id, std::move(work), std::move(dropped), std::move(on_cancel)});
        dropped = nullptr;
        state_->startThreadLocked(state_);
      }
    }
    ended.swap(state_->finished);
  }
  joinAll(ended);
  if (dropped) dropped();
}

void WorkPool::Shutdown() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(state_->mu);
    state_->stopping = true;
    for (auto& [id, t] : state_->threads) threads.push_back(std::move(t));
    state_->threads.clear();
    for (auto& t : state_->finished) threads.push_back(std::move(t));
    state_->finished.clear();
  }
  state_->wake.notify_all();
  joinAll(threads);
}

size_t WorkPool::Threads() const {
  std::lock_guard lock(state_->mu);
  return state_->threads.size();
}

size_t WorkPool::Idle() const {
  std::lock_guard lock(state_->mu);
  return state_->idle;
}

size_t WorkPool::Queued() const {
  std::lock_guard lock(state_->mu);
  return state_->jobs.size();
}

size_t WorkPool::MostThreads() const {
  std::lock_guard lock(state_->mu);
  return state_->most;
}

}  // namespace zem
