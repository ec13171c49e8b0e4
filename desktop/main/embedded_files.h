#pragma once

#include <optional>
#include <string_view>

namespace zem::app {

struct EmbeddedFile {
  std::string_view data;
  std::string_view content_type;
};

// An interface file compiled into the program, by its path without the leading "/" ("index.html");
// none when the program was built without the interface.
std::optional<EmbeddedFile> FindEmbeddedFile(std::string_view path);

}  // namespace zem::app
