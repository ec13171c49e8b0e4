#pragma once

#include <functional>
#include <string_view>

namespace zem::notify {

// Where background work reports what it cannot show the user. Tests pass a recorder.
using LogSink = std::function<void(std::string_view)>;

// One line on standard error with the local date and time in front.
void LogLine(std::string_view text);

// `sink` when set, else LogLine.
void Log(const LogSink& sink, std::string_view text);

}  // namespace zem::notify
