#pragma once

#include "main/command_line.h"

namespace zem::app {

// Opens the desktop window over the service and runs until it is closed; the process's exit status.
// Without a display it says so and names serve mode.
int RunWindow(const CommandLine& cl);

}  // namespace zem::app
