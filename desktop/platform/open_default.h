#pragma once

#include <string_view>

#include "core/common/result.h"

namespace zem::platform {

// Hands a URL or an absolute local path to the system's default handler. The handler is started,
// never waited for; fails at once when nothing handles it.
Status OpenWithDefaultHandler(std::string_view url_or_path);

}  // namespace zem::platform
