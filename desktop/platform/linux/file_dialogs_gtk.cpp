#include "platform/linux/file_dialogs_gtk.h"

#include <gtk/gtk.h>
#include <sys/stat.h>

#include <future>
#include <memory>
#include <set>

#include "platform/shell_files.h"

namespace zem::platform {
namespace {

using Build = std::function<GtkFileChooserNative*(GtkWindow* parent)>;

// Local paths only: a chooser may answer with remote locations the program cannot read.
std::vector<std::string> ChooserPaths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GSList* files = gtk_file_chooser_get_files(chooser);
  for (GSList* it = files; it; it = it->next) {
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
  std::promise<std::vector<std::string>> answer;
};

void OnResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) paths = ChooserPaths(GTK_FILE_CHOOSER(dialog));
  g_object_unref(dialog);
  pending->answer.set_value(std::move(paths));
}

// Shows the dialog `build` makes and answers with the chosen paths, empty on cancel.
std::vector<std::string> RunDialog(const Build& build, const std::function<GtkWindow*()>& parent) {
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
  auto pending = std::make_unique<Pending>(Pending{build, parent, {}});
  auto answer = pending->answer.get_future();
  g_main_context_invoke(
      nullptr,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Pending*>(data);
        GtkFileChooserNative* dialog = p->build(p->parent ? p->parent() : nullptr);
        g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), p);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
        return G_SOURCE_REMOVE;
      },
      pending.release());
  return answer.get();
}

}  // namespace

GtkFileDialogs::GtkFileDialogs(std::function<GtkWindow*()> parent) : parent_(std::move(parent)) {}

Result<std::vector<std::string>> GtkFileDialogs::OpenFiles(const OpenFilesOptions& options) {
  if (!options.choose_files && !options.choose_folders) return Error::Invalid("nothing to choose");
  bool folders_only = options.choose_folders && !options.choose_files;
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
  return ChosenPaths(RunDialog(build, parent_), options);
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
      if (g_file_test(downloads, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, downloads);
    }
    // A name from a message may carry folders or "..": only its last element is offered.
    if (!options.default_name.empty()) {
      gtk_file_chooser_set_current_name(chooser, SafeFileName(options.default_name).c_str());
    }
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    return dialog;
  };
  auto paths = RunDialog(build, parent_);
  return paths.empty() ? std::string() : paths.front();
}

std::vector<std::string> ChosenPaths(const std::vector<std::string>& chosen,
                                     const OpenFilesOptions& options) {
  std::vector<std::string> kept;
  std::set<std::string> seen;
  for (const auto& path : chosen) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0) continue;
    bool wanted =
        (S_ISREG(st.st_mode) && options.choose_files) || (S_ISDIR(st.st_mode) && options.choose_folders);
    if (!wanted || !seen.insert(path).second) continue;
    kept.push_back(path);
    if (!options.multiple) break;
  }
  return kept;
}

}  // namespace zem::platform
