#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/common/result.h"
#include "platform/shell.h"

typedef struct _GtkWindow GtkWindow;

namespace zem::platform {

// File dialogs through GtkFileChooserNative: the desktop portal's dialog when one runs, GTK's own
// otherwise. Callable from any thread: the dialog runs on the thread of GTK's main loop, which must
// be running, and the caller waits for the user's answer.
class GtkFileDialogs {
 public:
  // `parent` is called on GTK's thread for the window the dialogs belong to; it may answer null.
  explicit GtkFileDialogs(std::function<GtkWindow*()> parent);

  // The chosen paths, as ChosenPaths keeps them; an empty list when the user cancels.
  Result<std::vector<std::string>> OpenFiles(const OpenFilesOptions& options);
  // The chosen path; empty text when the user cancels.
  Result<std::string> SaveFile(const SaveFileOptions& options);

  // GTK's loop has ended: every dialog still waited for answers as cancelled, and later ones at once.
  // Without it a caller would wait forever for a dialog no loop will run.
  void Close();

  struct Waits;

 private:
  std::function<GtkWindow*()> parent_;
  std::shared_ptr<Waits> waits_;
};

// What a chooser's answer hands on: existing files, and folders only when `options` asks for them,
// each once and in the order chosen; only the first when `options` asks for one.
std::vector<std::string> ChosenPaths(const std::vector<std::string>& chosen, const OpenFilesOptions& options);

}  // namespace zem::platform
