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
  // The window's first size; 0 keeps the window's own.
  int width = 0;
  int height = 0;
};

// zem-mail [--size WxH] | --serve [--addr HOST:PORT] | --help | --version
Result<CommandLine> ParseCommandLine(const std::vector<std::string_view>& args);

// HOST:PORT, where HOST may be a bracketed IPv6 address and PORT is 0 to 65535.
Result<CommandLine> ParseAddress(std::string_view addr, CommandLine into);

// WIDTHxHEIGHT in pixels, no smaller than the window's minimum.
Result<CommandLine> ParseSize(std::string_view size, CommandLine into);

std::string Usage();

}  // namespace zem::app
