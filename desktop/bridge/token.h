#pragma once

#include <string>
#include <string_view>

namespace zem::bridge {

// 64 lower-case hexadecimal characters from the secure random source.
std::string NewToken();

// $ZEM_BRIDGE_TOKEN when set and not empty, else a new token.
std::string TokenFromEnvironment();

// Compares in time independent of where the texts differ.
bool TokensEqual(std::string_view a, std::string_view b);

}  // namespace zem::bridge
