#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"

namespace zem::app {

struct CommandLine {
  enum class Mode { Window, Serve, Help, Version };
  Mode mode = Mode::Window;
  std::string host = "127.0.0.1";
  int port = 7420;
};

// zem-mail [--serve [--addr HOST:PORT]] | --help | --version
Result<CommandLine> ParseCommandLine(const std::vector<std::string_view>& args);

// HOST:PORT, where HOST may be a bracketed IPv6 address and PORT is 0 to 65535.
Result<CommandLine> ParseAddress(std::string_view addr, CommandLine into);

std::string Usage();

}  // namespace zem::app
