#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/common/result.h"

namespace zem::platform {

struct OpenFilesOptions {
  std::string title;
  bool multiple = true;
  bool choose_files = true;
  bool choose_folders = false;
  bool create_folders = true;
  bool resolve_shortcuts = false;
};

struct SaveFileOptions {
  std::string default_name;
  bool create_folders = true;
};

// What the service needs from the desktop shell: dialogs, the system's handlers, the main window and
// the page's event channel. Every operation may be called from any thread.
class Shell {
 public:
  virtual ~Shell() = default;

  // The chosen paths; an empty list when the user cancels.
  virtual Result<std::vector<std::string>> OpenFilesDialog(const OpenFilesOptions& options) = 0;
  // The chosen path; empty text when the user cancels.
  virtual Result<std::string> SaveFileDialog(const SaveFileOptions& options) = 0;
  // Hands a URL, or a local file's path, to the system's default handler without waiting for it.
  virtual Status OpenURL(std::string_view url_or_path) = 0;

  virtual void ShowWindow() = 0;
  virtual void FocusWindow() = 0;
  virtual bool WindowFocused() = 0;

  // Raises a named event to the page; never waits for it and never fails.
  virtual void Emit(std::string_view name, const nlohmann::ordered_json& payload) = 0;
};

}  // namespace zem::platform
