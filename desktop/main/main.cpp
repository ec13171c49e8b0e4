/*
 * Turns the arguments into a mode and runs it, returning the mode's exit status; Help and Version
 * print and end with 0.
 */
#include <iostream>
#include <string_view>
#include <vector>

#include "main/command_line.h"
#include "main/serve_mode.h"
#include "main/window_mode.h"
#include "zem/build_settings.h"

int main(int argc, char** argv) {
  // Skips the program's name; the views point into argv, which lasts as long as main.
  std::vector<std::string_view> args(argv + 1, argv + argc);
  auto cl = zem::app::ParseCommandLine(args);
  if (!cl.ok()) {
    std::cerr << "zem-mail: " << cl.error().message << "\n\n" << zem::app::Usage();
    return 2;
  }
  switch (cl->mode) {
    case zem::app::CommandLine::Mode::Help:
      std::cout << zem::app::Usage();
      return 0;
    case zem::app::CommandLine::Mode::Version:
      std::cout << "zem-mail " << zem::build::kVersion << "\n";
      return 0;
    case zem::app::CommandLine::Mode::Serve:
      return zem::app::RunServe(*cl);
    case zem::app::CommandLine::Mode::Window:
      break;
  }
  return zem::app::RunWindow(*cl);
}
