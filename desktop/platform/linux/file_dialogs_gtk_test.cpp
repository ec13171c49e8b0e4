/*
 * Checks which of a chooser's paths are handed on, and that a dialog call ends by itself where no
 * dialog can answer it. The path cases run ChosenPaths on a temporary directory of real entries,
 * because the result depends on what is on disk. The dialog cases never show a window: one request
 * is refused for its options, the other stays queued on the default main context, which the test
 * thread holds and iterates only at the very end.
 */
#include "platform/linux/file_dialogs_gtk.h"

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <glib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zem::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;

class ChosenPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/zem-chooser-test-XXXXXX";
    dir = mkdtemp(tmpl);
    for (const char* name : {"a.pdf", "b.txt", "c d.png"}) std::ofstream(dir + "/" + name) << "x";
    fs::create_directory(dir + "/folder");
    fs::create_symlink(dir + "/a.pdf", dir + "/link-to-a");
  }
  // The link inside is removed as a link and not followed, so the order in which entries go does
  // not matter.
  void TearDown() override { fs::remove_all(dir); }
  std::string at(const std::string& name) const { return dir + "/" + name; }
  std::string dir;
};

TEST_F(ChosenPathsTest, OnlyWhatWasAskedForIsHandedOn) {
  const OpenFilesOptions attach{.title = "Attach files", .multiple = true, .choose_files = true};
  const OpenFilesOptions one_file{.multiple = false, .choose_files = true};
  const OpenFilesOptions folders{.multiple = true, .choose_files = false, .choose_folders = true};
  const OpenFilesOptions both{.multiple = true, .choose_files = true, .choose_folders = true};
  struct Case {
    const char* what;
    OpenFilesOptions options;
    std::vector<std::string> chosen, want;
  };
  // The case for one file starts with a folder on purpose: the cut to one path has to come after
  // the filter by kind. The folder is dropped, b.txt is the first that passes, and a.pdf is cut
  // off.
  const Case cases[] = {
      {"two files and a folder",
       attach,
       {at("a.pdf"), at("folder"), at("b.txt")},
       {at("a.pdf"), at("b.txt")}},
      {"a folder alone", attach, {at("folder")}, {}},
      {"cancelled", attach, {}, {}},
      {"order kept, repeats dropped",
       attach,
       {at("c d.png"), at("a.pdf"), at("c d.png")},
       {at("c d.png"), at("a.pdf")}},
      {"gone since chosen, and empty entries", attach, {at("missing.doc"), "", at("b.txt")}, {at("b.txt")}},
      {"a link to a file is a file", attach, {at("link-to-a")}, {at("link-to-a")}},
      {"one file asked for", one_file, {at("folder"), at("b.txt"), at("a.pdf")}, {at("b.txt")}},
      {"folders asked for", folders, {at("a.pdf"), at("folder")}, {at("folder")}},
      {"files and folders asked for", both, {at("folder"), at("a.pdf")}, {at("folder"), at("a.pdf")}},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(ChosenPaths(c.chosen, c.options), ElementsAreArray(c.want)) << c.what;
  }
}

TEST_F(ChosenPathsTest, OtherKindsOfEntryDoNotPass) {
  std::string sock_path = at("s");
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Strictly less, because copy writes no terminator: one byte of the zeroed sun_path must be left
  // over to end the path.
  ASSERT_LT(sock_path.size(), sizeof(addr.sun_path));
  sock_path.copy(addr.sun_path, sock_path.size());
  // Binding creates the socket's entry in the directory. It exists, but is neither a file nor a
  // folder, so it must be dropped even when both are asked for.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  const OpenFilesOptions both{.multiple = true, .choose_files = true, .choose_folders = true};
  EXPECT_THAT(ChosenPaths({sock_path, at("a.pdf")}, both), ElementsAreArray({at("a.pdf")}));
  close(fd);
}

TEST(GtkFileDialogsTest, AskingForNothingFailsWithoutADialog) {
  // The parent callback is empty, so the refusal has to come before anything calls it.
  GtkFileDialogs dialogs(nullptr);
  auto got = dialogs.OpenFiles({.choose_files = false, .choose_folders = false});
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().kind, ErrorKind::InvalidArgument);
}

// GTK's loop ended with a dialog still waited for: the caller gets "cancelled" instead of waiting forever,
// and a dialog asked for afterwards is never shown. Needs no display: the dialog is never built.
TEST(GtkFileDialogsTest, ClosingAnswersTheDialogsStillWaitedFor) {
  // Owned here and never iterated, so the dialog waits queued, as after the window's loop has ended.
  ASSERT_TRUE(g_main_context_acquire(g_main_context_default()));
  // Turns true only when the parent window is asked for, which is the test's sign that a dialog is
  // being built.
  bool built = false;
  GtkFileDialogs dialogs([&built]() -> GtkWindow* {
    built = true;
    return nullptr;
  });
  OpenFilesOptions options;
  options.choose_files = true;
  // OpenFiles blocks until it is answered, so it runs on another thread while this one calls
  // Close.
  auto waiting = std::async(std::launch::async, [&] { return dialogs.OpenFiles(options); });
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  dialogs.Close();
  auto answer = waiting.get();
  ASSERT_TRUE(answer.ok());
  EXPECT_TRUE(answer->empty());
  // Made on the test's own thread: if this call waited, nothing would be left to wake it.
  auto later = dialogs.SaveFile(SaveFileOptions{});
  ASSERT_TRUE(later.ok());
  EXPECT_EQ(*later, "");
  EXPECT_FALSE(built);
  // The queued dialog, run now, sees the close and is not built.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_FALSE(built);
  g_main_context_release(g_main_context_default());
}

}  // namespace
}  // namespace zem::platform
