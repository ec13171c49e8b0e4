#include "platform/shell_files.h"

namespace zem::platform {

std::string SafeFileName(std::string_view name) {
  if (auto cut = name.find_last_of("/\\"); cut != std::string_view::npos) name.remove_prefix(cut + 1);
  if (name.empty() || name == "." || name == "..") return "attachment";
  return std::string(name);
}

}  // namespace zem::platform
