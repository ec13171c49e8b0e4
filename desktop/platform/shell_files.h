#pragma once

#include <string>
#include <string_view>

#include "core/common/result.h"

// File helpers shared by the shells and the service's attachment handling.
namespace zem::platform {

// The one name an attachment is shown, saved and opened under: the last element of the name (both "/" and
// "\" separate), with control characters made "_", direction marks removed, trailing dots and spaces cut,
// a Windows device name such as "CON.txt" prefixed with "_", and the stem shortened to fit 255 bytes. What
// comes out empty is "attachment". The result cannot leave the folder it is joined to, its extension is the
// one the user sees, and the function gives its own results back unchanged.
std::string SafeFileName(std::string_view name);

// Creates a new folder "PREFIXdigits" in `parent`, readable by the owner only.
Result<std::string> MakeTempFolder(const std::string& parent, std::string_view prefix = "zem-mail-");

// Creates or replaces the file with owner-only read and write permission.
Status WriteFileOwnerOnly(const std::string& path, std::string_view bytes);

}  // namespace zem::platform
