/*
 * Runs the browser shell against a real temporary folder that is made for each test and removed
 * after it. The tests cover the paths handed out by saves, the calls with no window or dialog
 * behind them, events with and without a sink, and a URL that nothing can open.
 */
#include "platform/shell_serve.h"

#include <stdlib.h>

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zem::platform {
namespace {

namespace fs = std::filesystem;

class ServeShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/zem-serve-shell-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string dir;
};

TEST_F(ServeShellTest, SavingOffersAPathInAFreshFolder) {
  ServeShell shell(nullptr, dir);
  auto a = shell.SaveFileDialog({.default_name = "../../report.pdf"});
  // Both names reduce to report.pdf, so only the separate folders keep the two saves apart.
  auto b = shell.SaveFileDialog({.default_name = "report.pdf"});
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(fs::path(*a).filename(), "report.pdf");
  EXPECT_EQ(fs::path(*a).parent_path().parent_path(), fs::path(dir));
  EXPECT_THAT(fs::path(*a).parent_path().filename().string(), ::testing::StartsWith("zem-mail-"));
  EXPECT_NE(fs::path(*a).parent_path(), fs::path(*b).parent_path());
  EXPECT_TRUE(shell.Offered(*a));
  EXPECT_TRUE(shell.Offered(*b));
  EXPECT_FALSE(shell.Offered(dir + "/report.pdf"));
  EXPECT_FALSE(shell.Offered(*a + "x"));
  EXPECT_FALSE(shell.Offered(""));
}

TEST_F(ServeShellTest, HasNoWindowNorFileDialog) {
  ServeShell shell(nullptr, dir);
  EXPECT_FALSE(shell.WindowFocused());
  shell.ShowWindow();
  shell.FocusWindow();
  EXPECT_FALSE(shell.WindowFocused());
  EXPECT_FALSE(shell.OpenFilesDialog({}).ok());
  // The parent folder does not exist, so no folder can be made in it and the save returns that
  // error.
  EXPECT_FALSE(ServeShell(nullptr, dir + "/missing").SaveFileDialog({.default_name = "a.txt"}).ok());
}

TEST_F(ServeShellTest, EventsGoToTheSink) {
  std::vector<std::pair<std::string, std::string>> got;
  ServeShell shell([&](std::string_view name, const nlohmann::ordered_json& payload) {
    got.emplace_back(name, payload.dump());
  });
  shell.Emit("menu", "mail");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first, "menu");
  // dump() yields JSON text, so a string payload keeps its quotes.
  EXPECT_EQ(got[0].second, "\"mail\"");
  ServeShell quiet(nullptr);
  quiet.Emit("menu", "mail");  // no sink: dropped
}

TEST_F(ServeShellTest, OpeningWithoutAHandlerFails) {
  ServeShell shell(nullptr, dir);
  EXPECT_FALSE(shell.OpenURL("zem-no-such-scheme:nothing").ok());
}

}  // namespace
}  // namespace zem::platform
