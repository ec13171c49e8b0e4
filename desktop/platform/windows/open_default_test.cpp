// Handing paths and URLs to the shell, with a handler registered for the test's own file type.
#include "platform/open_default.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/windows/utf16.h"

namespace zem::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(OpenDefaultTest, RefusesWhatIsNeitherAURLNorAnAbsolutePath) {
  for (const char* bad : {"", "report.pdf", "folder\\report.pdf", "..\\report.pdf"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(OpenWithDefaultHandler(bad).ok());
  }
}

TEST(OpenDefaultTest, AMissingFileIsAnErrorNamingIt) {
  const std::string path = (fs::temp_directory_path() / "zem-no-such-file-4a7c.txt").string();
  const Status s = OpenWithDefaultHandler(path);
  ASSERT_FALSE(s.ok());
  EXPECT_THAT(s.error().text(), HasSubstr("zem-no-such-file-4a7c.txt"));
}

// A batch file, which Windows (and Wine) open by running it: it writes a marker file, so the test sees that
// the shell ran the handler for the path it was given (with forward slashes, too).
TEST(OpenDefaultTest, StartsTheHandlerWithoutWaitingForIt) {
  std::random_device seed;
  const fs::path dir = fs::temp_directory_path() / ("zem-open-test-" + std::to_string(seed()));
  fs::create_directories(dir);
  const fs::path marker = dir / "opened.txt";
  const fs::path script = dir / "open me.bat";
  std::ofstream(script) << "@echo hello> \"" << marker.string() << "\"\r\n";
  std::string path = script.string();
  std::replace(path.begin(), path.end(), '\\', '/');
  const Status s = OpenWithDefaultHandler(path);
  ASSERT_TRUE(s.ok()) << s.error().text();
  // The handler runs on its own; wait for its file (bounded, so a handler that never runs fails the test).
  std::error_code ec;
  for (int i = 0; i < 600 && !(fs::exists(marker, ec) && fs::file_size(marker, ec) >= 5); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(fs::exists(marker));
  std::ifstream in(marker);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text.substr(0, 5), "hello");
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace zem::platform
