/*
 * Stands in for the window and its dialogs: a call is recorded and a scripted value returned, with
 * nothing opened on screen. Tests script the answers first, run the code, then read the records as
 * copies taken under the same mutex.
 */
#include "platform/fake/fake_shell.h"

namespace zem::platform {

Result<std::vector<std::string>> FakeShell::OpenFilesDialog(const OpenFilesOptions& options) {
  std::lock_guard lock(mu_);
  // The options are stored even when the scripted result is an error.
  open_calls_.push_back(options);
  return open_result_;
}

Result<std::string> FakeShell::SaveFileDialog(const SaveFileOptions& options) {
  std::lock_guard lock(mu_);
  save_calls_.push_back(options);
  return save_result_;
}

Status FakeShell::OpenURL(std::string_view url_or_path) {
  std::lock_guard lock(mu_);
  // The view is copied into a string of its own, since the caller's text may be gone when the test
  // looks.
  opened_.emplace_back(url_or_path);
  return open_url_result_;
}

void FakeShell::ShowWindow() {
  std::lock_guard lock(mu_);
  ++shows_;
}

void FakeShell::FocusWindow() {
  std::lock_guard lock(mu_);
  // Just counted: focused_ stays as SetFocused left it, so asking for the focus does not make
  // WindowFocused() true.
  ++focuses_;
}

bool FakeShell::WindowFocused() {
  std::lock_guard lock(mu_);
  return focused_;
}

void FakeShell::Emit(std::string_view name, const nlohmann::ordered_json& payload) {
  std::lock_guard lock(mu_);
  // Name and payload are copied, so later changes by the emitter do not alter the record.
  events_.push_back({std::string(name), payload});
}

void FakeShell::SetOpenFilesResult(Result<std::vector<std::string>> result) {
  std::lock_guard lock(mu_);
  open_result_ = std::move(result);
}

void FakeShell::SetSaveFileResult(Result<std::string> result) {
  std::lock_guard lock(mu_);
  save_result_ = std::move(result);
}

void FakeShell::SetOpenURLResult(Status result) {
  std::lock_guard lock(mu_);
  open_url_result_ = std::move(result);
}

void FakeShell::SetFocused(bool focused) {
  std::lock_guard lock(mu_);
  focused_ = focused;
}

std::vector<OpenFilesOptions> FakeShell::OpenFilesCalls() const {
  std::lock_guard lock(mu_);
  return open_calls_;
}

std::vector<SaveFileOptions> FakeShell::SaveFileCalls() const {
  std::lock_guard lock(mu_);
  return save_calls_;
}

std::vector<std::string> FakeShell::OpenedURLs() const {
  std::lock_guard lock(mu_);
  return opened_;
}

std::vector<FakeShell::EmittedEvent> FakeShell::Events() const {
  std::lock_guard lock(mu_);
  return events_;
}

int FakeShell::ShowCount() const {
  std::lock_guard lock(mu_);
  return shows_;
}

int FakeShell::FocusCount() const {
  std::lock_guard lock(mu_);
  return focuses_;
}

}  // namespace zem::platform
