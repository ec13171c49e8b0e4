#pragma once

#include <string_view>

namespace zem {

// One diagnostic line on standard error with the local date and time in front, written in one piece so
// lines of concurrent tasks do not interleave.
void LogLine(std::string_view text);

}  // namespace zem
