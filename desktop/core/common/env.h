#pragma once

#include <cstdlib>
#include <string>

namespace zem {

// An environment variable's text; empty when it is not set.
inline std::string EnvText(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace zem
