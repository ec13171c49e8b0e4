/*
 * Captures standard error to check the layout of a log line and the choice between a sink and the
 * default output. The time varies from run to run, so patterns check its shape.
 */
#include "core/common/log.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testsupport/regex_matcher.h"

namespace zem {
namespace {

using ::testing::ElementsAre;
using testsupport::FullyMatches;

TEST(LogTest, ALineGoesToStandardErrorWithDateAndTimeInFront) {
  ::testing::internal::CaptureStderr();
  LogLine("keyring: no bus");
  const std::string out = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(out, FullyMatches("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} keyring: no bus\n"));
}

TEST(LogTest, AGivenSinkTakesTheLineInsteadOfStandardError) {
  std::vector<std::string> lines;
  LogSink sink = [&](std::string_view l) { lines.emplace_back(l); };
  ::testing::internal::CaptureStderr();
  Log(sink, "badge: gone");
  // An empty sink falls back to standard error, so the capture holds this line alone.
  Log({}, "notification: gone");
  const std::string out = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(lines, ElementsAre("badge: gone"));
  // The date takes 10 characters with its slashes and the time 8 with its colons.
  EXPECT_THAT(out, FullyMatches("[0-9/]{10} [0-9:]{8} notification: gone\n"));
}

}  // namespace
}  // namespace zem
