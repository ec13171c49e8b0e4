/*
 * Turns dropped URIs into local paths and matches a drop with its drag's data, whichever arrives
 * first. A match empties the whole state, so it is delivered once.
 */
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

std::optional<DropPairing::Drop> DropPairing::Data(const void* drag, std::vector<std::string> uris) {
  if (drop_drag_ && drop_drag_ == drag) {
    Drop drop{x_, y_, std::move(uris)};
    *this = {};
    return drop;
  }
  // No match: any waiting drop belongs to another drag and is forgotten, while these URIs wait for
  // their own drop.
  drop_drag_ = nullptr;
  data_drag_ = drag;
  uris_ = std::move(uris);
  return std::nullopt;
}

std::optional<DropPairing::Drop> DropPairing::Dropped(const void* drag, int x, int y) {
  // Empty data does not count as a match; the drop is then kept for later data.
  if (data_drag_ && data_drag_ == drag && !uris_.empty()) {
    Drop drop{x, y, std::move(uris_)};
    *this = {};
    return drop;
  }
  *this = {};
  drop_drag_ = drag;
  x_ = x;
  y_ = y;
  return std::nullopt;
}

}  // namespace zem::platform
