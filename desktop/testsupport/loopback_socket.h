#pragma once

// Plain sockets for tests that speak to a loopback server byte by byte, alike on every platform.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace zem::testsupport {

#ifdef _WIN32
using Socket = SOCKET;
inline constexpr Socket kNoSocket = INVALID_SOCKET;
inline constexpr int kShutBoth = SD_BOTH;
// Windows raises no signal when the peer has gone.
inline constexpr int kSendFlags = 0;
inline void CloseSocket(Socket s) {
  closesocket(s);
}
#else
using Socket = int;
inline constexpr Socket kNoSocket = -1;
inline constexpr int kShutBoth = SHUT_RDWR;
inline constexpr int kSendFlags = MSG_NOSIGNAL;
inline void CloseSocket(Socket s) {
  close(s);
}
#endif

}  // namespace zem::testsupport
