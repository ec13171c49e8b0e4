#pragma once

#include <string_view>

namespace zem::app {

// One line on standard error with the local date and time in front.
void LogLine(std::string_view text);

}  // namespace zem::app
