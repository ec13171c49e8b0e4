#include "platform/stop_requests.h"

#include <windows.h>

namespace zem::platform {
namespace {

// Manual reset: a request before Wait is kept until Wait looks.
HANDLE stopEvent() {
  static HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

BOOL WINAPI onConsoleEvent(DWORD) {
  SetEvent(stopEvent());
  return TRUE;
}

}  // namespace

StopRequests::StopRequests() {
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void StopRequests::Wait() {
  WaitForSingleObject(stopEvent(), INFINITE);
}

// Console events arrive on a thread of their own already; nothing lands elsewhere.
void StopRequests::ForwardTo(std::thread&) {}

void StopRequests::Release(std::thread&) {
  SetConsoleCtrlHandler(onConsoleEvent, FALSE);
  SetEvent(stopEvent());
}

}  // namespace zem::platform
