#pragma once

#include <memory>
#include <mutex>

#include "platform/linux/file_dialogs_gtk.h"
#include "platform/linux/window_gtk.h"

namespace zem::platform {

// The Shell of the desktop window: native file dialogs over the window, the desktop's default
// handlers, and events to the page in the window.
class WindowShell : public Shell {
 public:
  WindowShell();

  // Set once the window exists; events raised before that are dropped, as no page listens yet.
  void SetWindow(std::shared_ptr<DesktopWindow> window);
  // The window's loop has ended: dialogs still waited for answer as cancelled.
  void CloseDialogs();

  Result<std::vector<std::string>> OpenFilesDialog(const OpenFilesOptions& options) override;
  Result<std::string> SaveFileDialog(const SaveFileOptions& options) override;
  Status OpenURL(std::string_view url_or_path) override;
  void ShowWindow() override;
  void FocusWindow() override;
  bool WindowFocused() override;
  void Emit(std::string_view name, const nlohmann::ordered_json& payload) override;

 private:
  std::shared_ptr<DesktopWindow> window() const;

  GtkFileDialogs dialogs_;
  mutable std::mutex mu_;
  std::shared_ptr<DesktopWindow> window_;
};

}  // namespace zem::platform
