#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

// The HTTP server's workers. Each open event stream and each kept-alive connection holds a worker for as
// long as it lasts, so a fixed small pool stops answering once that many clients follow their streams;
// a large fixed one costs every start its threads. Workers start as connections wait, up to a cap, and
// then stay for the next ones.
namespace zem::devserver {

class WorkerPool : public httplib::TaskQueue {
 public:
  explicit WorkerPool(size_t max_workers);
  ~WorkerPool() override;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void enqueue(std::function<void()> job) override;
  // Runs what is queued, then ends the workers.
  void shutdown() override;

  size_t Workers();
  size_t Idle();

 private:
  void work();

  const size_t max_;
  std::mutex mu_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> workers_;
  size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace zem::devserver
