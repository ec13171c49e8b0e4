#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "platform/shell.h"

namespace zem::platform {

// The Shell of serve mode: there is no window, and the page runs in a browser. Files reach the
// page as downloads: the save dialog answers with a path in a fresh temporary folder and offers
// that path for download (see docs/bridge.md).
class ServeShell : public Shell {
 public:
  using EventSink = std::function<void(std::string_view name, const nlohmann::ordered_json& payload)>;

  explicit ServeShell(EventSink events, std::string temp_dir = {});

  Result<std::vector<std::string>> OpenFilesDialog(const OpenFilesOptions& options) override;
  Result<std::string> SaveFileDialog(const SaveFileOptions& options) override;
  Status OpenURL(std::string_view url_or_path) override;
  void ShowWindow() override {}
  void FocusWindow() override {}
  bool WindowFocused() override { return false; }
  void Emit(std::string_view name, const nlohmann::ordered_json& payload) override;

  // Whether the save dialog handed out this exact path.
  bool Offered(std::string_view path) const;

 private:
  EventSink events_;
  std::string temp_dir_;
  mutable std::mutex mu_;
  std::set<std::string, std::less<>> offered_;
};

}  // namespace zem::platform
