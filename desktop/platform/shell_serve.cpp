/*
 * Serves the page in a browser instead of a window. A save makes a new folder for that one call
 * and records the resulting path in a set, which Offered searches later. The mutex guards that set
 * alone, so the folder is made before the lock is taken.
 */
#include "platform/shell_serve.h"

#include "platform/open_default.h"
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
  // The exact string is the key, so another spelling of the same file does not match.
  offered_.insert(path);
  return path;
}

Status ServeShell::OpenURL(std::string_view url_or_path) {
  return OpenWithDefaultHandler(url_or_path);
}

void ServeShell::Emit(std::string_view name, const nlohmann::ordered_json& payload) {
  if (events_) events_(name, payload);
}

bool ServeShell::Offered(std::string_view path) const {
  std::lock_guard lock(mu_);
  return offered_.contains(path);
}

}  // namespace zem::platform
