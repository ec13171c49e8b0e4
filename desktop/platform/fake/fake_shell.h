/*
 * Declares a recording shell whose answers are set in advance. Each overridden call has a scripted
 * value, a record or both, and a single mutex guards them, so calls may come from other threads
 * than the test's.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace zem::platform {

// A Shell for tests: answers from scripted values and records every call.
class FakeShell : public Shell {
 public:
  // Owns copies of both parts of an emitted event, kept in the order of emission.
  struct EmittedEvent {
    std::string name;
    nlohmann::ordered_json payload;
  };

  Result<std::vector<std::string>> OpenFilesDialog(const OpenFilesOptions& options) override;
  Result<std::string> SaveFileDialog(const SaveFileOptions& options) override;
  Status OpenURL(std::string_view url_or_path) override;
  void ShowWindow() override;
  void FocusWindow() override;
  bool WindowFocused() override;
  void Emit(std::string_view name, const nlohmann::ordered_json& payload) override;

  // Scripting.
  void SetOpenFilesResult(Result<std::vector<std::string>> result);
  void SetSaveFileResult(Result<std::string> result);
  void SetOpenURLResult(Status result);
  // The one way to change what WindowFocused() answers; FocusWindow() does not.
  void SetFocused(bool focused);

  // Records.
  std::vector<OpenFilesOptions> OpenFilesCalls() const;
  std::vector<SaveFileOptions> SaveFileCalls() const;
  std::vector<std::string> OpenedURLs() const;
  std::vector<EmittedEvent> Events() const;
  int ShowCount() const;
  int FocusCount() const;

 private:
  // Mutable so that the const record getters can lock it.
  mutable std::mutex mu_;
  // Unscripted, the dialogs succeed with an empty list or an empty path.
  Result<std::vector<std::string>> open_result_ = std::vector<std::string>{};
  Result<std::string> save_result_ = std::string{};
  Status open_url_result_;
  bool focused_ = false;
  std::vector<OpenFilesOptions> open_calls_;
  std::vector<SaveFileOptions> save_calls_;
  std::vector<std::string> opened_;
  std::vector<EmittedEvent> events_;
  int shows_ = 0;
  int focuses_ = 0;
};

}  // namespace zem::platform
