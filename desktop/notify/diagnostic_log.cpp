/*
 * Hands a diagnostic line to the caller's sink, or to the core log when none is set, since calling
 * an empty std::function throws.
 */
#include "notify/diagnostic_log.h"

#include "core/common/log.h"

namespace zem::notify {

void LogLine(std::string_view text) {
  zem::LogLine(text);
}

void Log(const LogSink& sink, std::string_view text) {
  if (sink) {
    sink(text);
  } else {
    LogLine(text);
  }
}

}  // namespace zem::notify
