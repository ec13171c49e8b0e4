#pragma once

#include <string_view>

// The web interface's exported files, compiled into the program.
namespace zem::frontend {

struct Asset {
  std::string_view data;
  std::string_view content_type;
};

// Looks a file up by its absolute URL path ("/index.html", "/_next/static/..."); "/" is the index page.
// Returns nullptr for unknown paths.
const Asset* FindAsset(std::string_view path);

}  // namespace zem::frontend
