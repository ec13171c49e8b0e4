/*
 * Runs queued jobs on threads started on demand. One mutex guards the queue, the thread list and
 * the idle count that enqueue uses to choose between waking and starting a worker.
 */
#include "devserver/worker_pool.h"

#include <algorithm>

namespace zem::devserver {

WorkerPool::WorkerPool(size_t max_workers) : max_(std::max<size_t>(max_workers, 1)) {}

WorkerPool::~WorkerPool() {
  shutdown();
}

void WorkerPool::enqueue(std::function<void()> job) {
  std::lock_guard lock(mu_);
  if (stopping_) return;
  jobs_.push_back(std::move(job));
  // Idle workers take queued jobs one each; a job none of them will take gets a new worker.
  if (jobs_.size() > idle_ && workers_.size() < max_) {
    workers_.emplace_back([this] { work(); });
  } else {
    wake_.notify_one();
  }
}

void WorkerPool::shutdown() {
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
    // Taking the threads out lets the joins run without the lock, which workers need to finish,
    // and leaves a second call nothing to join.
    workers.swap(workers_);
  }
  wake_.notify_all();
  for (auto& w : workers) w.join();
}

size_t WorkerPool::Workers() {
  std::lock_guard lock(mu_);
  return workers_.size();
}

size_t WorkerPool::Idle() {
  std::lock_guard lock(mu_);
  return idle_;
}

void WorkerPool::work() {
  std::unique_lock lock(mu_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    --idle_;
    // An empty queue here means stopping, so queued jobs run first.
    if (jobs_.empty()) return;
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace zem::devserver
