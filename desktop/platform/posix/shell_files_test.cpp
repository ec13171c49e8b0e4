#include "platform/shell_files.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zem::platform {
namespace {

namespace fs = std::filesystem;

TEST(SafeFileNameTest, KeepsOnlyTheLastElement) {
  struct Case {
    std::string name, want;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"a/b/report.pdf", "report.pdf"},
      {"..\\..\\windows\\evil.exe", "evil.exe"},
      {"../../etc/passwd", "passwd"},
      {"mixed/dir\\name.txt", "name.txt"},
      {"", "attachment"},
      {".", "attachment"},
      {"..", "attachment"},
      {"folder/", "attachment"},
      {"a/..", "attachment"},
      {"..hidden", "..hidden"},
      {"Übersicht 2025.pdf", "Übersicht 2025.pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.name), c.want) << c.name;
}

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zem-platform-test-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string dir;
};

TEST_F(TempDirTest, TempFoldersAreNewPrivateAndNumbered) {
  auto a = MakeTempFolder(dir);
  auto b = MakeTempFolder(dir);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(*a, *b);
  for (const auto& path : {*a, *b}) {
    fs::path p(path);
    EXPECT_EQ(p.parent_path(), fs::path(dir));
    std::string name = p.filename().string();
    ASSERT_THAT(name, ::testing::StartsWith("zem-mail-"));
    EXPECT_EQ(name.find_first_not_of("0123456789", 9), std::string::npos) << name;
    EXPECT_GT(name.size(), 9u);
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  EXPECT_FALSE(MakeTempFolder(dir + "/missing").ok());
}

TEST_F(TempDirTest, WrittenFilesAreOwnerOnlyEvenWhenReplaced) {
  std::string path = dir + "/file.txt";
  std::ofstream(path) << "old and longer contents";
  chmod(path.c_str(), 0644);
  ASSERT_TRUE(WriteFileOwnerOnly(path, std::string("new\0bytes", 9)).ok());
  std::ifstream in(path, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(got, std::string("new\0bytes", 9));
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  auto failed = WriteFileOwnerOnly(dir + "/missing/file.txt", "x");
  ASSERT_FALSE(failed.ok());
  EXPECT_THAT(failed.error().message, ::testing::HasSubstr("No such file or directory"));
}

}  // namespace
}  // namespace zem::platform
