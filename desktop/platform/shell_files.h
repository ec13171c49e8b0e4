#pragma once

#include <string>
#include <string_view>

#include "core/common/result.h"

// File helpers shared by the shells and the service's attachment handling.
namespace zem::platform {

// The last element of a name, with both "/" and "\" as separators; "attachment" when that is
// empty, "." or "..", so the result can never leave the folder it is joined to.
std::string SafeFileName(std::string_view name);

// Creates a new folder "PREFIXdigits" in `parent`, readable by the owner only.
Result<std::string> MakeTempFolder(const std::string& parent, std::string_view prefix = "zem-mail-");

// Creates or replaces the file with owner-only read and write permission.
Status WriteFileOwnerOnly(const std::string& path, std::string_view bytes);

}  // namespace zem::platform
