// Desktop mode on Windows until the WebView2 window is built: say so and name serve mode.
#include <iostream>

#include "main/window_mode.h"

namespace zem::app {

int RunWindow(const CommandLine&, const std::function<void(platform::DesktopWindow&)>&) {
  std::cerr << "zem-mail: this build has no desktop window yet; run zem-mail --serve to use Zem Mail in a "
               "browser.\n";
  return 1;
}

}  // namespace zem::app
