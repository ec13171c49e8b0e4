#pragma once

#include <regex>
#include <string>

#include <gmock/gmock.h>

namespace zem::testsupport {

// gtest's MatchesRegex reads POSIX extended expressions on Linux but only a small subset on Windows
// (no classes, no counts); this one reads ECMAScript expressions everywhere and must match the whole text.
MATCHER_P(FullyMatches, pattern, "matches the expression " + ::testing::PrintToString(std::string(pattern))) {
  return std::regex_match(std::string(arg), std::regex(pattern));
}

}  // namespace zem::testsupport
