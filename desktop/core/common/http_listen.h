#pragma once

#include <httplib.h>
#ifndef _WIN32
#include <sys/socket.h>
#endif

#include <fstream>

namespace zem {

// The system's largest listen backlog: net.core.somaxconn, which an administrator may have raised above
// the C library's SOMAXCONN, or SOMAXCONN when it cannot be read.
inline int SystemListenBacklog() {
  std::ifstream in("/proc/sys/net/core/somaxconn");
  int value = 0;
  if (in >> value && value > 0) return value;
  return SOMAXCONN;
}

// The library listens with a backlog of 5, fixed when it was built: of many clients connecting at once, the
// rest lose their connection request and retry only after a second, then three, then seven. Listening again
// on the bound socket widens the queue. Header-only, so that only its users link the HTTP library.
class WideBacklogServer : public httplib::Server {
 public:
  // After a bind_to_port or bind_to_any_port that succeeded.
  bool WidenBacklog() { return ::listen(svr_sock_, SystemListenBacklog()) == 0; }
};

}  // namespace zem
