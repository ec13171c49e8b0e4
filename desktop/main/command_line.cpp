#include "main/command_line.h"

#include <charconv>

namespace zem::app {

Result<CommandLine> ParseAddress(std::string_view addr, CommandLine into) {
  auto colon = addr.rfind(':');
  if (colon == std::string_view::npos || colon == 0)
    return Error::Invalid("--addr wants HOST:PORT, not " + std::string(addr));
  std::string_view host = addr.substr(0, colon), port = addr.substr(colon + 1);
  if (host.find(':') != std::string_view::npos && !(host.front() == '[' && host.back() == ']'))
    return Error::Invalid("--addr: write an IPv6 address in brackets, as [::1]:7420");
  int n = -1;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
  if (port.empty() || ec != std::errc() || end != port.data() + port.size() || n < 0 || n > 65535)
    return Error::Invalid("--addr: the port must be a number from 0 to 65535, not " + std::string(port));
  into.host = std::string(host);
  into.port = n;
  return into;
}

Result<CommandLine> ParseCommandLine(const std::vector<std::string_view>& args) {
  CommandLine cl;
  bool serve = false, addr_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    if (a == "--help" || a == "-h") {
      cl.mode = CommandLine::Mode::Help;
      return cl;
    }
    if (a == "--version") {
      cl.mode = CommandLine::Mode::Version;
      return cl;
    }
    if (a == "--serve") {
      serve = true;
    } else if (a == "--addr" || a.starts_with("--addr=")) {
      std::string_view value;
      if (a == "--addr") {
        if (i + 1 >= args.size()) return Error::Invalid("--addr wants HOST:PORT");
        value = args[++i];
      } else {
        value = a.substr(7);
      }
      auto parsed = ParseAddress(value, cl);
      if (!parsed.ok()) return parsed;
      cl = *parsed;
      addr_given = true;
    } else {
      return Error::Invalid("unknown argument " + std::string(a));
    }
  }
  if (addr_given && !serve) return Error::Invalid("--addr goes with --serve");
  cl.mode = serve ? CommandLine::Mode::Serve : CommandLine::Mode::Window;
  return cl;
}

std::string Usage() {
  return "Usage: zem-mail [--serve [--addr HOST:PORT]]\n"
         "\n"
         "Zem's mail and calendar for the desktop.\n"
         "\n"
         "  (no arguments)      open the desktop window\n"
         "  --serve             serve the interface over HTTP on a loopback address instead of a window;\n"
         "                      prints the address to open, token included\n"
         "  --addr HOST:PORT    where to listen in serve mode (default 127.0.0.1:7420; port 0 picks a free "
         "one)\n"
         "  --help              show this help\n"
         "  --version           show the version\n"
         "\n"
         "Environment: ZEM_MAIL_DATA_DIR, ZEM_API_URL, ZEM_DEV_LOGIN, ZEM_BRIDGE_TOKEN.\n";
}

}  // namespace zem::app
