#pragma once

#include <string>
#include <vector>

namespace zem::platform {

// The local paths among the URIs of a drop, in order; anything that is not a local file is left out.
std::vector<std::string> DroppedPaths(const std::vector<std::string>& uris);

}  // namespace zem::platform
