#pragma once

#include <thread>

namespace zem::platform {

// The requests to stop the program from outside (Ctrl+C, a termination signal, the console closing),
// taken by one waiting thread so the program can shut down in order.
class StopRequests {
 public:
  // Holds the requests back from this thread and every thread it starts later: make it before any.
  StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

  // Returns at the first request, or once Release wakes it.
  void Wait();
  // Passes requests that land on threads started before the constructor (libraries' own) to `waiter`.
  void ForwardTo(std::thread& waiter);
  // From now on a request ends the program at once; wakes `waiter` from Wait.
  void Release(std::thread& waiter);
};

}  // namespace zem::platform
