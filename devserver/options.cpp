/*
 * Turns the command line into a CommandLine value and holds the usage and help texts.
 * ParseCommandLine walks the arguments once, takes an option's value from the next argument, and
 * returns at the first error. Options may come in any order, and a repeated one overwrites the
 * earlier value.
 */
#include "devserver/options.h"

#include <charconv>

namespace zem::devserver {

namespace {

// The whole text must be a number in range: "80x" stops early and fails, as do an empty string and
// a leading plus. out may be changed even when the result is false.
bool parseInt(const std::string& s, long long min, long long max, long long& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out >= min && out <= max;
}

}  // namespace

std::string Usage() {
  return "usage: zem-devserver [--db PATH] [--addr HOST:PORT] [--demo] [--token-ttl SECONDS]\n"
         "                     [--seed-bulk EMAIL:COUNT]\n";
}

std::string Help() {
  return "zem-devserver: the stand-in mail server for Zem Mail.\n\n" + Usage() +
         "\n"
         "  --db PATH               SQLite database file, created on first use; without it the data lives\n"
         "                          in memory\n"
         "  --addr HOST:PORT        where to listen (default 127.0.0.1:8025); port 0 picks a free port\n"
         "  --demo                  seed demo accounts, mail, labels, calendar and discussions, and print\n"
         "                          each account's address and password\n"
         "  --token-ttl SECONDS     lifetime of access tokens (default 900)\n"
         "  --seed-bulk EMAIL:COUNT add COUNT generated messages to that user's inbox\n"
         "  --help                  show this help\n";
}

Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advancing i here keeps the value from being read as an option on the next pass. Whatever
    // follows is taken, even if it starts with dashes.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a later bad argument is still an error.
      cl.help = true;
    } else if (a == "--demo") {
      cl.demo = true;
    } else if (a == "--db") {
      if (!value(v) || v.empty()) return Error::Invalid("--db needs a path");
      cl.server.db_path = v;
    } else if (a == "--addr") {
      if (!value(v)) return Error::Invalid("--addr needs HOST:PORT");
      // The last colon separates the port, so "[::1]:8025" splits into "[::1]" and 8025.
      size_t colon = v.rfind(':');
      long long port = 0;
      if (colon == std::string::npos || colon == 0 || !parseInt(v.substr(colon + 1), 0, 65535, port)) {
        return Error::Invalid("--addr needs HOST:PORT, such as 127.0.0.1:8025");
      }
      std::string host = v.substr(0, colon);
      // The host is kept without brackets.
      if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
      cl.server.host = host;
      cl.server.port = static_cast<int>(port);
    } else if (a == "--token-ttl") {
      long long secs = 0;
      // The upper limit is 365 days, 31,536,000 seconds.
      if (!value(v) || !parseInt(v, 1, 365LL * 24 * 3600, secs)) {
        return Error::Invalid("--token-ttl needs a number of seconds");
      }
      cl.server.token_ttl = absl::Seconds(secs);
    } else if (a == "--seed-bulk") {
      long long n = 0;
      // A missing value is treated like a missing colon, so both give the same error.
      size_t colon = value(v) ? v.rfind(':') : std::string::npos;
      if (colon == std::string::npos || !parseInt(v.substr(colon + 1), 1, 10'000'000, n)) {
        return Error::Invalid("--seed-bulk needs EMAIL:COUNT");
      }
      cl.bulk_user = v.substr(0, colon);
      cl.bulk_count = static_cast<int>(n);
    } else {
      return Error::Invalid("unknown argument " + a);
    }
  }
  return cl;
}

}  // namespace zem::devserver
