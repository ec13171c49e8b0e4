#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace zem::platform {

// Media types by file extension (without the dot, compared in lower case).
class MediaTypeTable {
 public:
  // A small table of the common types, for computers without a system table.
  static MediaTypeTable BuiltIn();
  // The system's table (/etc/mime.types) over the built-in one.
  static const MediaTypeTable& System();

  // Adds the entries of a file in the mime.types format; entries already present are kept.
  // False when the file cannot be read.
  bool AddFile(const std::string& path);
  // The registered type, or empty text when there is none.
  std::string Lookup(std::string_view extension) const;

 private:
  std::unordered_map<std::string, std::string> types_;
};

// The type registered for an extension in the system table, or empty text.
std::string MediaTypeForExtension(std::string_view extension);

}  // namespace zem::platform
