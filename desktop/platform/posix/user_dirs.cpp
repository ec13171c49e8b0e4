/*
 * Finds the user's configuration directory, the temporary directory and the host name, without
 * checking that a directory exists.
 */
#include "platform/user_dirs.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/common/env.h"

namespace zem::platform {

Result<std::string> UserConfigDir() {
  // A relative path is passed over like an empty one: "relative/config" with HOME "/home/u" gives
  // "/home/u/.config".
  if (std::string xdg = EnvText("XDG_CONFIG_HOME"); !xdg.empty() && xdg.front() == '/') return xdg;
  std::string home = EnvText("HOME");
  if (home.empty()) return Error::Failed("neither $XDG_CONFIG_HOME nor $HOME is defined");
  return home + "/.config";
}

std::string TempDir() {
  std::string tmp = EnvText("TMPDIR");
  return tmp.empty() ? std::string("/tmp") : tmp;
}

Result<std::string> HostName() {
  // Zeroed and with one byte held back from gethostname, so the text is terminated even at full
  // length.
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return Error::Failed(std::strerror(errno));
  return std::string(name);
}

}  // namespace zem::platform
