/*
 * Writes timestamped lines to standard error, or passes the bare text to a sink when one is set.
 */
#include "core/common/log.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace zem {

void LogLine(std::string_view text) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  // Fills a caller-owned struct, so concurrent callers do not share localtime's static buffer. The
  // Windows variant takes its arguments in the opposite order.
  localtime_r(&now, &local);
#endif
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  std::string line = stamp;
  line += ' ';
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void Log(const LogSink& sink, std::string_view text) {
  if (sink) {
    sink(text);
  } else {
    LogLine(text);
  }
}

}  // namespace zem
