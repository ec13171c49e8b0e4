#pragma once

#include <string>
#include <vector>

#include "core/common/result.h"
#include "devserver/server.h"

// The command line of zem-devserver.
namespace zem::devserver {

struct CommandLine {
  ServerOptions server;
  bool demo = false;
  bool help = false;      // --help: print Help() and start nothing
  std::string bulk_user;  // with --seed-bulk: whose INBOX receives the generated messages
  int bulk_count = 0;
};

Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args);
std::string Usage();
// The usage line with a line on each option.
std::string Help();

}  // namespace zem::devserver
