#include "platform/linux/window_drop.h"

#include <glib.h>

namespace zem::platform {

std::vector<std::string> DroppedPaths(const std::vector<std::string>& uris) {
  std::vector<std::string> paths;
  for (const auto& uri : uris) {
    // A file:// URI with another machine's name is not a file here; GLib undoes the percent-encoding.
    gchar* host = nullptr;
    gchar* path = g_filename_from_uri(uri.c_str(), &host, nullptr);
    if (path && (!host || g_strcmp0(host, "localhost") == 0)) paths.emplace_back(path);
    g_free(host);
    g_free(path);
  }
  return paths;
}

}  // namespace zem::platform
