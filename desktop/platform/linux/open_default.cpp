/*
 * Turns a URL or an absolute path into a URI and passes it to the desktop's default program for
 * it, launching nothing when the text is neither.
 */
#include "platform/linux/open_default.h"

#include <gio/gio.h>

namespace zem::platform {
namespace {

// Frees `err` after copying its message; `fallback` serves when GLib gave no error.
Error Take(GError* err, std::string fallback) {
  Error e = Error::Failed(err ? err->message : std::move(fallback));
  if (err) g_error_free(err);
  return e;
}

}  // namespace

Result<std::string> DefaultHandlerURI(std::string_view url_or_path) {
  std::string target(url_or_path);
  if (target.empty()) return Error::Invalid("nothing to open");
  if (target.front() == '/') {
    GError* err = nullptr;
    gchar* uri = g_filename_to_uri(target.c_str(), nullptr, &err);
    if (!uri) return Take(err, "cannot open " + target);
    target = uri;
    g_free(uri);
    return target;
  }
  // Parsed only to see that a scheme exists; a relative path such as "docs/a.pdf" has none and is
  // refused.
  gchar* scheme = g_uri_parse_scheme(target.c_str());
  if (!scheme) return Error::Invalid("not a URL or an absolute path: " + target);
  g_free(scheme);
  return target;
}

Status OpenWithDefaultHandler(std::string_view url_or_path) {
  auto uri = DefaultHandlerURI(url_or_path);
  if (!uri.ok()) return uri.error();
  // Spawns the handler (or asks it over D-Bus) and returns; the handler's own run is not awaited.
  GError* err = nullptr;
  if (!g_app_info_launch_default_for_uri(uri->c_str(), nullptr, &err))
    return Take(err, "cannot open " + *uri);
  return OkStatus();
}

}  // namespace zem::platform
