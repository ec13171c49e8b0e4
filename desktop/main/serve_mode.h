#pragma once

#include "main/command_line.h"

namespace zem::app {

// Serves the interface and the bridge over HTTP until SIGINT or SIGTERM; the process's exit status.
int RunServe(const CommandLine& cl);

}  // namespace zem::app
