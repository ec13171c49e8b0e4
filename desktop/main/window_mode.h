#pragma once

#include <functional>

#include "main/command_line.h"

namespace zem::platform {
class DesktopWindow;
}

namespace zem::app {

// Opens the desktop window over the service and runs until it is closed; the process's exit status.
// Without a display (or, on Windows, without the WebView2 window in the build) it says so and names
// serve mode. `opened` is called on GTK's thread once the window exists and the service has started,
// before the main loop runs.
int RunWindow(const CommandLine& cl, const std::function<void(platform::DesktopWindow&)>& opened = {});

}  // namespace zem::app
