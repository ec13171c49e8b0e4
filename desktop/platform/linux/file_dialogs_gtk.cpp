/*
 * Shows GTK's native file choosers and returns the chosen local paths to a caller on any thread.
 * On the thread that owns the default main context a dialog runs in a nested loop. From another
 * thread it is handed to that context, and the caller sleeps until the dialog or Close() fills its
 * slot. Waits holds the lock, the closed flag and the open slots, and is shared so that a late
 * response still finds it.
 */
#include "platform/linux/file_dialogs_gtk.h"

#include <gtk/gtk.h>
#include <sys/stat.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "platform/shell_files.h"

namespace zem::platform {

// One answer per dialog, given by the dialog or by Close, whichever comes first.
struct GtkFileDialogs::Waits {
  // Guards `closed`, `open` and the contents of the slots.
  std::mutex mu;
  std::condition_variable answered;
  bool closed = false;
  // Slots still without an answer, so that Close() can fill them.
  std::set<std::shared_ptr<std::optional<std::vector<std::string>>>> open;

  bool isClosed() {
    std::lock_guard lock(mu);
    return closed;
  }

  void answer(const std::shared_ptr<std::optional<std::vector<std::string>>>& slot,
              std::vector<std::string> paths) {
    std::lock_guard lock(mu);
    // The first answer stays: a response that comes after Close() does not replace the empty list
    // already given.
    if (!slot->has_value()) *slot = std::move(paths);
    open.erase(slot);
    // All callers share one condition variable, so all are woken and each checks its own slot.
    answered.notify_all();
  }
};

namespace {

using Waits = GtkFileDialogs::Waits;
using Slot = std::shared_ptr<std::optional<std::vector<std::string>>>;

using Build = std::function<GtkFileChooserNative*(GtkWindow* parent)>;

// Local paths only: a chooser may answer with remote locations the program cannot read.
std::vector<std::string> ChooserPaths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GSList* files = gtk_file_chooser_get_files(chooser);
  for (GSList* it = files; it; it = it->next) {
    // Null for a file without a local path, which is then left out.
    if (gchar* path = g_file_get_path(G_FILE(it->data))) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  g_slist_free_full(files, g_object_unref);
  return paths;
}

struct Pending {
  Build build;
  std::function<GtkWindow*()> parent;
  std::shared_ptr<Waits> waits;
  Slot slot;
};

void OnResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes back the ownership given up when the dialog was scheduled, so Pending is freed on
  // return.
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  std::vector<std::string> paths;
  // Read before the unref below, which may destroy the chooser.
  if (response == GTK_RESPONSE_ACCEPT) paths = ChooserPaths(GTK_FILE_CHOOSER(dialog));
  g_object_unref(dialog);
  pending->waits->answer(pending->slot, std::move(paths));
}

// Shows the dialog `build` makes and answers with the chosen paths, empty on cancel or once closed.
std::vector<std::string> RunDialog(const Build& build, const std::function<GtkWindow*()>& parent,
                                   const std::shared_ptr<Waits>& waits) {
  if (waits->isClosed()) return {};
  // Waiting for a slot on this thread would block the very loop that has to show the dialog.
  if (g_main_context_is_owner(g_main_context_default())) {
    // Already on GTK's thread: a nested loop keeps the window drawn while the user chooses.
    GtkFileChooserNative* dialog = build(parent ? parent() : nullptr);
    std::vector<std::string> paths;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
      paths = ChooserPaths(GTK_FILE_CHOOSER(dialog));
    }
    g_object_unref(dialog);
    return paths;
  }
  auto slot = std::make_shared<std::optional<std::vector<std::string>>>();
  {
    std::lock_guard lock(waits->mu);
    // Checked again under the lock that covers the insert. If Close() ran between the first check
    // and here, it would miss the slot and the wait below would never end.
    if (waits->closed) return {};
    waits->open.insert(slot);
  }
  // Holds what the dialog needs until it answers; if the loop ends first, it is never freed, as the
  // program is ending.
  auto pending = std::make_unique<Pending>(Pending{build, parent, waits, slot});
  g_main_context_invoke(
      nullptr,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Pending*>(data);
        // After Close() the waiting caller may have returned, and with it the options that `build`
        // refers to, so no dialog is built.
        if (p->waits->isClosed()) {
          delete p;
          return G_SOURCE_REMOVE;
        }
        GtkFileChooserNative* dialog = p->build(p->parent ? p->parent() : nullptr);
        g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), p);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
        return G_SOURCE_REMOVE;
      },
      pending.release());
  std::unique_lock lock(waits->mu);
  waits->answered.wait(lock, [&] { return slot->has_value(); });
  // The optional still holds a value after the move, so a late answer() finds it filled and drops
  // its paths.
  return std::move(**slot);
}

}  // namespace

GtkFileDialogs::GtkFileDialogs(std::function<GtkWindow*()> parent)
    : parent_(std::move(parent)), waits_(std::make_shared<Waits>()) {}

void GtkFileDialogs::Close() {
  std::lock_guard lock(waits_->mu);
  // Never reset: later calls return no paths without showing a dialog.
  waits_->closed = true;
  for (const Slot& slot : waits_->open) {
    if (!slot->has_value()) *slot = std::vector<std::string>();
  }
  waits_->open.clear();
  waits_->answered.notify_all();
}

Result<std::vector<std::string>> GtkFileDialogs::OpenFiles(const OpenFilesOptions& options) {
  if (!options.choose_files && !options.choose_folders) return Error::Invalid("nothing to choose");
  // With both kinds allowed this is false, and the dialog opens in file mode.
  bool folders_only = options.choose_folders && !options.choose_files;
  // `options` is captured by reference, which works because RunDialog blocks while the dialog is
  // in use.
  Build build = [&options, folders_only](GtkWindow* parent) {
    std::string title =
        options.title.empty() ? (folders_only ? "Choose a folder" : "Attach files") : options.title;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        title.c_str(), parent,
        folders_only ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
        folders_only ? "_Choose" : "_Attach", "_Cancel");
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, options.multiple);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (folders_only) gtk_file_chooser_set_create_folders(chooser, options.create_folders);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    return dialog;
  };
  // The chooser's answer is checked against the options once more, as files may have vanished
  // since.
  return ChosenPaths(RunDialog(build, parent_, waits_), options);
}

Result<std::string> GtkFileDialogs::SaveFile(const SaveFileOptions& options) {
  Build build = [&options](GtkWindow* parent) {
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new("Save", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_create_folders(chooser, options.create_folders);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
      // The configured download folder may not exist; the chooser then keeps its own starting
      // folder.
      if (g_file_test(downloads, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, downloads);
    }
    // A name from a message may carry folders or "..": only its last element is offered.
    if (!options.default_name.empty()) {
      gtk_file_chooser_set_current_name(chooser, SafeFileName(options.default_name).c_str());
    }
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    return dialog;
  };
  auto paths = RunDialog(build, parent_, waits_);
  // Cancelling gives an empty string, not an error.
  return paths.empty() ? std::string() : paths.front();
}

std::vector<std::string> ChosenPaths(const std::vector<std::string>& chosen,
                                     const OpenFilesOptions& options) {
  std::vector<std::string> kept;
  std::set<std::string> seen;
  for (const auto& path : chosen) {
    struct stat st {};
    // stat follows links, so a link to a file counts as a file and a broken one is skipped.
    if (path.empty() || stat(path.c_str(), &st) != 0) continue;
    bool wanted =
        (S_ISREG(st.st_mode) && options.choose_files) || (S_ISDIR(st.st_mode) && options.choose_folders);
    // Duplicates are compared as text. With files allowed, "/a", "/a", "/b" gives "/a", "/b".
    if (!wanted || !seen.insert(path).second) continue;
    kept.push_back(path);
    // Stops at the first path that passes, so a missing first choice does not use up the single
    // place.
    if (!options.multiple) break;
  }
  return kept;
}

}  // namespace zem::platform
