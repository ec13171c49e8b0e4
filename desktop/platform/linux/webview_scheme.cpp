/*
 * Maps the interface's own URIs to embedded files: the query and fragment are cut, the rest is
 * decoded, folders gain "index.html", and the result is looked up.
 */
#include "platform/linux/webview_scheme.h"

#include <glib.h>

namespace zem::platform {

bool IsAppURI(std::string_view uri) {
  return uri.starts_with(kAppStart) || uri == kAppOrigin;
}

std::optional<EmbeddedFile> FindAppFile(std::string_view uri, const EmbeddedFiles& files) {
  if (!files || !IsAppURI(uri)) return std::nullopt;
  std::string_view rest = uri.substr(std::min(uri.size(), kAppStart.size()));
  rest = rest.substr(0, rest.find_first_of("?#"));
  gchar* decoded = g_uri_unescape_string(std::string(rest).c_str(), nullptr);
  if (!decoded) return std::nullopt;
  std::string path(decoded);
  g_free(decoded);
  if (path.empty() || path.ends_with('/')) path += "index.html";
  // The files sit in a flat table, but a ".." segment never names one of them on purpose.
  std::string_view segments = path;
  // Runs after decoding, so "%2e%2e" is refused like "..".
  while (!segments.empty()) {
    size_t slash = segments.find('/');
    std::string_view seg = segments.substr(0, slash);
    if (seg == ".." || seg == ".") return std::nullopt;
    if (slash == std::string_view::npos) break;
    segments.remove_prefix(slash + 1);
  }
  return files(path);
}

}  // namespace zem::platform
