#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "bridge/codec.h"

namespace zem::bridge {

enum class BodyProblem {
  None,
  TooLarge,  // longer than kMaxBody
  TooDeep,   // nested deeper than kMaxDepth
  NotJSON,
};

struct ParsedBody {
  BodyProblem problem = BodyProblem::None;
  std::string error;  // the text for the caller when there is a problem
  JSON value;
};

// "35 MiB", "64 KiB" or "1000 bytes".
std::string SizeText(size_t bytes);
// "the body is larger than 35 MiB", for a limit of that many bytes.
std::string TooLargeText(size_t max_bytes);

// Reads a body of the bridge as JSON within the bridge's limits (bridge/limits.h). Parsing stops at the
// first level too deep, so a body of brackets costs no more than an honest one of its length.
ParsedBody ParseBody(std::string_view text);

}  // namespace zem::bridge
