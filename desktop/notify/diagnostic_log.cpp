#include "notify/diagnostic_log.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace zem::notify {

void LogLine(std::string_view text) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  // One write per line so lines of concurrent tasks do not interleave.
  std::string line = std::string(stamp) + " " + std::string(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void Log(const LogSink& sink, std::string_view text) {
  if (sink) {
    sink(text);
  } else {
    LogLine(text);
  }
}

}  // namespace zem::notify
