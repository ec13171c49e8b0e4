/*
 * Looks up an interface file by prefixing "/" to the path, so "index.html" is sought as
 * "/index.html"; without the build's assets every lookup finds nothing.
 */
#include "main/embedded_files.h"

#include <string>

#ifdef ZEM_HAVE_FRONTEND_ASSETS
#include "frontend/assets.h"
#endif

namespace zem::app {

std::optional<EmbeddedFile> FindEmbeddedFile([[maybe_unused]] std::string_view path) {
#ifdef ZEM_HAVE_FRONTEND_ASSETS
  const frontend::Asset* a = frontend::FindAsset(std::string("/").append(path));
  if (!a) return std::nullopt;
  return EmbeddedFile{a->data, a->content_type};
#else
  return std::nullopt;
#endif
}

}  // namespace zem::app
