#include "core/accounts/durable_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/accounts/test_temp_dir.h"

namespace zem::accounts {
namespace {

using test_support::ModeOf;
using test_support::ReadAll;
using test_support::TempDir;
using test_support::WriteAll;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string pathOfFd(int fd) {
  char buf[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = readlink(link.c_str(), buf, sizeof buf);
  return n < 0 ? "?" : std::string(buf, static_cast<size_t>(n));
}

TEST(DurableFileTest, CreatesOwnerOnlyFoldersAndFileAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string path = dir / "a/b/accounts.json";
  ASSERT_TRUE(ReplaceFileDurably(path, "first").ok());
  ASSERT_TRUE(ReplaceFileDurably(path, "second").ok());

  EXPECT_EQ(ReadAll(path), "second");
  EXPECT_EQ(ModeOf(dir / "a"), 0700);
  EXPECT_EQ(ModeOf(dir / "a/b"), 0700);
  EXPECT_EQ(ModeOf(path), 0600);
  EXPECT_FALSE(test_support::Exists(path + ".tmp"));
}

TEST(DurableFileTest, LeftoverTemporaryFileIsTruncatedAndMadeOwnerOnly) {
  TempDir dir;
  const std::string path = dir / "accounts.json";
  WriteAll(path + ".tmp", "a much longer leftover from an interrupted save");
  ASSERT_EQ(::chmod((path + ".tmp").c_str(), 0644), 0);

  ASSERT_TRUE(ReplaceFileDurably(path, "{}").ok());
  EXPECT_EQ(ReadAll(path), "{}");
  EXPECT_EQ(ModeOf(path), 0600);
}

TEST(DurableFileTest, SyncsTheDataBeforeTheRenameAndTheFolderAfterIt) {
  TempDir dir;
  const std::string path = dir / "accounts.json";
  std::vector<std::string> log;
  FileCalls calls = FileCalls::System();
  calls.fsync = [&](int fd) {
    log.push_back("fsync " + pathOfFd(fd));
    return ::fsync(fd);
  };
  calls.rename = [&](const char* from, const char* to) {
    log.push_back(std::string("rename ") + from + " -> " + to);
    return ::rename(from, to);
  };

  ASSERT_TRUE(ReplaceFileDurably(path, "data", calls).ok());
  const std::string real = std::filesystem::canonical(dir.path()).string();
  EXPECT_THAT(log, ElementsAre("fsync " + real + "/accounts.json.tmp", "rename " + path + ".tmp -> " + path,
                               "fsync " + real));
}

TEST(DurableFileTest, ShortWritesAreContinued) {
  TempDir dir;
  const std::string path = dir / "accounts.json";
  FileCalls calls = FileCalls::System();
  calls.write = [](int fd, const void* data, size_t size) { return ::write(fd, data, size > 3 ? 3 : size); };
  ASSERT_TRUE(ReplaceFileDurably(path, "0123456789", calls).ok());
  EXPECT_EQ(ReadAll(path), "0123456789");
}

TEST(DurableFileTest, AFailingStepIsReportedAndTheOldFileStaysWhole) {
  struct Case {
    const char* name;
    void (*breakIt)(FileCalls&);
    const char* want;
  };
  const Case cases[] = {
      {"write",
       [](FileCalls& c) { c.write = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; }; },
       "write "},
      {"fsync", [](FileCalls& c) { c.fsync = [](int) { return errno = EIO, -1; }; }, "sync "},
      {"rename", [](FileCalls& c) { c.rename = [](const char*, const char*) { return errno = EXDEV, -1; }; },
       "rename "},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    TempDir dir;
    const std::string path = dir / "accounts.json";
    ASSERT_TRUE(ReplaceFileDurably(path, "old").ok());
    FileCalls calls = FileCalls::System();
    tc.breakIt(calls);

    const Status s = ReplaceFileDurably(path, "new contents", calls);
    ASSERT_FALSE(s.ok());
    EXPECT_THAT(s.error().text(), HasSubstr(tc.want));
    EXPECT_THAT(s.error().text(), HasSubstr(path));
    EXPECT_EQ(ReadAll(path), "old");
  }
}

TEST(DurableFileTest, FolderThatCannotBeCreatedIsAnError) {
  TempDir dir;
  WriteAll(dir / "data", "a file where the folder should be");
  const Status s = ReplaceFileDurably(dir / "data/accounts.json", "x");
  ASSERT_FALSE(s.ok());
  EXPECT_THAT(s.error().text(), HasSubstr("mkdir " + dir / "data"));
}

TEST(DurableFileTest, TemporaryPathThatCannotBeOpenedIsAnError) {
  TempDir dir;
  const std::string path = dir / "accounts.json";
  ASSERT_TRUE(ReplaceFileDurably(path, "old").ok());
  ASSERT_EQ(::mkdir((path + ".tmp").c_str(), 0700), 0);

  const Status s = ReplaceFileDurably(path, "new");
  ASSERT_FALSE(s.ok());
  EXPECT_THAT(s.error().text(), HasSubstr("open " + path + ".tmp"));
  EXPECT_EQ(ReadAll(path), "old");
}

}  // namespace
}  // namespace zem::accounts
