/*
 * Reads the program's arguments into a CommandLine, or an error that says what was wrong.
 * ParseCommandLine walks the arguments once; FlagValue picks out a flag's value, and ParseAddress
 * or ParseSize checks it and returns a copy of the settings with its own fields replaced. Which
 * flags may go together is settled after the walk, so --addr may come before --serve.
 */
#include "main/command_line.h"

#include <charconv>
#include <optional>

namespace zem::app {

Result<CommandLine> ParseAddress(std::string_view addr, CommandLine into) {
  // The last colon splits host from port, since a bracketed IPv6 host has colons of its own:
  // [::1]:7420 gives [::1] and 7420. The brackets stay in the stored host.
  auto colon = addr.rfind(':');
  if (colon == std::string_view::npos || colon == 0)
    return Error::Invalid("--addr wants HOST:PORT, not " + std::string(addr));
  std::string_view host = addr.substr(0, colon), port = addr.substr(colon + 1);
  // Without brackets the split would be a guess: ::1:7420 is itself a legal IPv6 address.
  if (host.find(':') != std::string_view::npos && !(host.front() == '[' && host.back() == ']'))
    return Error::Invalid("--addr: write an IPv6 address in brackets, as [::1]:7420");
  int n = -1;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
  // from_chars stops at the first character that is no digit, so the end is compared too: 80x
  // reads 80 and is refused. It also takes a minus sign, hence the test for n < 0.
  if (port.empty() || ec != std::errc() || end != port.data() + port.size() || n < 0 || n > 65535)
    return Error::Invalid("--addr: the port must be a number from 0 to 65535, not " + std::string(port));
  into.host = std::string(host);
  into.port = n;
  return into;
}

namespace {

bool ParseNumber(std::string_view text, int& n) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// The value of `--name VALUE` or `--name=VALUE` at args[i], moving i past it; nullopt when `a` is another
// flag.
std::optional<Result<std::string_view>> FlagValue(std::string_view name,
                                                  const std::vector<std::string_view>& args, size_t& i) {
  std::string_view a = args[i];
  if (a == name) {
    if (i + 1 >= args.size())
      return Result<std::string_view>(Error::Invalid(std::string(name) + " wants a value"));
    // Moves i onto the value, and the caller's ++i then steps past it. Whatever follows is taken,
    // even another flag: in --addr --serve the value is --serve, which ParseAddress refuses for
    // want of a colon.
    return Result<std::string_view>(args[++i]);
  }
  // The character after the name must be =, so --sizes=1600x1000 is not taken for --size.
  if (a.size() > name.size() && a.starts_with(name) && a[name.size()] == '=')
    return Result<std::string_view>(a.substr(name.size() + 1));
  return std::nullopt;
}

}  // namespace

Result<CommandLine> ParseSize(std::string_view size, CommandLine into) {
  constexpr int kMinWidth = 900, kMinHeight = 560, kMax = 16384;
  auto x = size.find('x');
  int w = 0, h = 0;
  // Split at the first x, 1600x1000x2 leaves 1000x2 for the height, which ParseNumber refuses for
  // its tail.
  if (x == std::string_view::npos || !ParseNumber(size.substr(0, x), w) ||
      !ParseNumber(size.substr(x + 1), h))
    return Error::Invalid("--size wants WIDTHxHEIGHT, as 1600x1000, not " + std::string(size));
  if (w < kMinWidth || h < kMinHeight || w > kMax || h > kMax)
    return Error::Invalid("--size: the window is at least 900x560 and at most 16384x16384, not " +
                          std::string(size));
  into.width = w;
  into.height = h;
  return into;
}

Result<CommandLine> ParseCommandLine(const std::vector<std::string_view>& args) {
  CommandLine cl;
  bool serve = false, addr_given = false, size_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    // Help and version end the walk at once: later arguments go unread, but a bad one before them
    // has already been refused.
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
    } else if (auto addr = FlagValue("--addr", args, i)) {
      if (!addr->ok()) return Error::Invalid("--addr wants HOST:PORT");
      auto parsed = ParseAddress(**addr, cl);
      if (!parsed.ok()) return parsed;
      cl = *parsed;
      addr_given = true;
    } else if (auto size = FlagValue("--size", args, i)) {
      if (!size->ok()) return Error::Invalid("--size wants WIDTHxHEIGHT");
      auto parsed = ParseSize(**size, cl);
      if (!parsed.ok()) return parsed;
      cl = *parsed;
      size_given = true;
    } else {
      return Error::Invalid("unknown argument " + std::string(a));
    }
  }
  if (addr_given && !serve) return Error::Invalid("--addr goes with --serve");
  if (size_given && serve) return Error::Invalid("--size is for the window, not --serve");
  cl.mode = serve ? CommandLine::Mode::Serve : CommandLine::Mode::Window;
  return cl;
}

// The defaults and limits are written out here, so a change to CommandLine or to ParseSize's
// bounds needs one here too.
std::string Usage() {
  return "Usage: zem-mail [--size WxH | --serve [--addr HOST:PORT]]\n"
         "\n"
         "Zem's mail and calendar for the desktop.\n"
         "\n"
         "  (no arguments)      open the desktop window\n"
         "  --size WxH          the window's size in pixels at start (default 1280x820, at least 900x560)\n"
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
