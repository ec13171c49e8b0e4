#pragma once

#include <string>

#include "core/common/result.h"

// Where the user's files live on this computer.
namespace zem::platform {

// The user's configuration directory: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config; an error when neither can be found.
Result<std::string> UserConfigDir();

// The folder for temporary files: $TMPDIR when set and not empty, else /tmp.
std::string TempDir();

Result<std::string> HostName();

}  // namespace zem::platform
