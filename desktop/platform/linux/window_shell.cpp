/*
 * Passes shell calls on to the file dialogs, the default handler or the current window. Window
 * calls copy the shared pointer under the lock and use it after unlocking, so the window outlives
 * the call even if SetWindow replaces it meanwhile.
 */
#include "platform/linux/window_shell.h"

#include "platform/linux/open_default.h"

namespace zem::platform {

// No window is set at construction, so the dialogs get a callback that looks it up; it yields null
// before SetWindow.
WindowShell::WindowShell()
    : dialogs_([this]() -> GtkWindow* {
        auto w = window();
        return w ? w->NativeWindow() : nullptr;
      }) {}

void WindowShell::SetWindow(std::shared_ptr<DesktopWindow> window) {
  std::lock_guard lock(mu_);
  window_ = std::move(window);
}

std::shared_ptr<DesktopWindow> WindowShell::window() const {
  std::lock_guard lock(mu_);
  return window_;
}

void WindowShell::CloseDialogs() {
  dialogs_.Close();
}

Result<std::vector<std::string>> WindowShell::OpenFilesDialog(const OpenFilesOptions& options) {
  return dialogs_.OpenFiles(options);
}

Result<std::string> WindowShell::SaveFileDialog(const SaveFileOptions& options) {
  return dialogs_.SaveFile(options);
}

Status WindowShell::OpenURL(std::string_view url_or_path) {
  return OpenWithDefaultHandler(url_or_path);
}

void WindowShell::ShowWindow() {
  if (auto w = window()) w->Show();
}

void WindowShell::FocusWindow() {
  if (auto w = window()) w->Focus();
}

bool WindowShell::WindowFocused() {
  auto w = window();
  return w && w->Focused();
}

void WindowShell::Emit(std::string_view name, const nlohmann::ordered_json& payload) {
  auto w = window();
  if (!w) return;
  // Invalid UTF-8 in the payload becomes replacement characters; the default strict handler would
  // make dump throw.
  w->Evaluate(
      EventScript(name, payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
}

}  // namespace zem::platform
