/*
 * Carries out the program's shell requests when the interface runs in a browser instead of a
 * window. Opening a file dialog fails with a message. Saving makes up a path in a temporary folder
 * and records it in offered_, which Offered later consults, both under mu_.
 */
#include "platform/linux/shell_serve.h"

#include <gio/gio.h>

#include "platform/shell_files.h"
#include "platform/user_dirs.h"

namespace zem::platform {

ServeShell::ServeShell(EventSink events, std::string temp_dir)
    : events_(std::move(events)), temp_dir_(temp_dir.empty() ? TempDir() : std::move(temp_dir)) {}

Result<std::vector<std::string>> ServeShell::OpenFilesDialog(const OpenFilesOptions&) {
  return Error::Failed("There is no file dialog in the browser; upload the files instead.");
}

Result<std::string> ServeShell::SaveFileDialog(const SaveFileOptions& options) {
  auto folder = MakeTempFolder(temp_dir_);
  if (!folder.ok()) return folder.error();
  std::string path = *folder + "/" + SafeFileName(options.default_name);
  std::lock_guard lock(mu_);
  // Recorded exactly as returned, since Offered compares whole strings: another spelling of the
  // same path does not match.
  offered_.insert(path);
  return path;
}

Status ServeShell::OpenURL(std::string_view url_or_path) {
  std::string target(url_or_path);
  if (!target.empty() && target.front() == '/') {
    GError* err = nullptr;
    gchar* uri = g_filename_to_uri(target.c_str(), nullptr, &err);
    if (!uri) {
      Error e = Error::Failed(err->message);
      g_error_free(err);
      return e;
    }
    target = uri;
    g_free(uri);
  }
  GError* err = nullptr;
  if (!g_app_info_launch_default_for_uri(target.c_str(), nullptr, &err)) {
    Error e = Error::Failed(err ? err->message : "cannot open " + target);
    if (err) g_error_free(err);
    return e;
  }
  return OkStatus();
}

void ServeShell::Emit(std::string_view name, const nlohmann::ordered_json& payload) {
  // Without a sink the event is dropped.
  if (events_) events_(name, payload);
}

bool ServeShell::Offered(std::string_view path) const {
  std::lock_guard lock(mu_);
  return offered_.contains(path);
}

}  // namespace zem::platform
