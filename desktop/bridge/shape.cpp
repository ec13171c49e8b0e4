/*
 * Gives a record's struct a readable name by demangling it, and falls back to the raw type name
 * when that fails.
 */
#include "bridge/shape.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace zem::bridge {

std::string CppName(const WireRecord& record) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(record.cpp->name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(record.cpp->name());
}

}  // namespace zem::bridge
