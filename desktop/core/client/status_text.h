#pragma once

#include <string_view>

namespace zem::client {

// The standard reason phrase of an HTTP status, such as "Not Found"; empty for a status without one.
std::string_view StatusText(int status);

}  // namespace zem::client
