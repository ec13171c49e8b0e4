#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zem::platform {

// The interface's own address in the window: zem://app/PATH.
inline constexpr std::string_view kAppScheme = "zem";
inline constexpr std::string_view kAppOrigin = "zem://app";
inline constexpr std::string_view kAppStart = "zem://app/";

struct EmbeddedFile {
  std::string_view data;  // lives as long as the program
  std::string_view content_type;
};

// Finds an embedded interface file by its path without the leading "/" ("index.html").
using EmbeddedFiles = std::function<std::optional<EmbeddedFile>(std::string_view path)>;

// Whether `uri` is a page of the interface itself.
bool IsAppURI(std::string_view uri);

// The embedded file a zem://app/ URI names; "/" and folders name their index.html. None for other
// hosts, paths that climb out with "..", and files the program does not carry.
std::optional<EmbeddedFile> FindAppFile(std::string_view uri, const EmbeddedFiles& files);

}  // namespace zem::platform
