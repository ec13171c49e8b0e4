#pragma once

#include <string>
#include <string_view>

#include "core/common/result.h"
#include "platform/open_default.h"

namespace zem::platform {

// The URI the system's handlers understand for a URL or an absolute local path: paths become file
// URIs, anything with a scheme is kept. Fails on empty text and on relative paths, whose meaning
// would depend on the program's working folder.
Result<std::string> DefaultHandlerURI(std::string_view url_or_path);

}  // namespace zem::platform
