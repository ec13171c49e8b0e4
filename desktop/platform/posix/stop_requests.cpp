#include "platform/stop_requests.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>

namespace zem::platform {
namespace {

std::atomic<pthread_t> stop_waiter{};

sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

void forwardStop(int sig) {
  pthread_kill(stop_waiter.load(), sig);
}

}  // namespace

StopRequests::StopRequests() {
  const sigset_t set = stopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void StopRequests::Wait() {
  const sigset_t set = stopSignals();
  int sig = 0;
  sigwait(&set, &sig);
}

void StopRequests::ForwardTo(std::thread& waiter) {
  stop_waiter = waiter.native_handle();
  struct sigaction forward = {};
  forward.sa_handler = forwardStop;
  sigemptyset(&forward.sa_mask);
  sigaction(SIGINT, &forward, nullptr);
  sigaction(SIGTERM, &forward, nullptr);
}

void StopRequests::Release(std::thread& waiter) {
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  // A signal blocked in the waiter stays pending until its sigwait takes it, so this cannot be lost.
  pthread_kill(waiter.native_handle(), SIGTERM);
}

}  // namespace zem::platform
