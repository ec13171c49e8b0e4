#pragma once

#include <functional>
#include <string_view>

namespace zem {

// Diagnostic lines: what background work cannot show the user. Callers build the text, so they never pass
// a password, token or secret; errors carry their user-facing message, never the request that failed.
//
//   Log(sink, "badge: " + err.text());  // to the sink a test passed in, else to standard error

// Where a component writes its diagnostic lines. Tests pass a recorder; empty means LogLine.
using LogSink = std::function<void(std::string_view)>;

// One diagnostic line on standard error with the local date and time in front, written in one piece so
// lines of concurrent tasks do not interleave.
void LogLine(std::string_view text);

// `sink` when set, else LogLine.
void Log(const LogSink& sink, std::string_view text);

}  // namespace zem
