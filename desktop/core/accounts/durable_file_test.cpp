/*
 * Runs durable replacement on real files in temporary folders, using POSIX calls. Several tests
 * take the system's FileCalls, swap one or two of them to record, shorten, fail or interrupt a
 * step, and then look at the contents, permissions and leftover temporary files. The clean-up test
 * needs a process that has really ended, so it forks a child that dies in the middle of a save.
 */
#include "core/accounts/durable_file.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <climits>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/accounts/test_temp_dir.h"

namespace zem::accounts {
namespace {

using test_support::ModeOf;
using test_support::ReadAll;
using test_support::TempDir;
using test_support::TemporaryFiles;
using test_support::WriteAll;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

// Resolves an open descriptor to its path through /proc, or gives "?" when that fails. readlink
// adds no terminating zero, so the length it returns bounds the string.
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
  // The second save covers the other case: the folders and the file already exist.
  ASSERT_TRUE(ReplaceFileDurably(path, "second").ok());

  EXPECT_EQ(ReadAll(path), "second");
  EXPECT_EQ(ModeOf(dir / "a"), 0700);
  EXPECT_EQ(ModeOf(dir / "a/b"), 0700);
  EXPECT_EQ(ModeOf(path), 0600);
  EXPECT_THAT(TemporaryFiles(dir / "a/b"), IsEmpty());
}

// Two programs on one data folder save the same file; the other one's whole save lands while this one
// is between its write and its rename.
TEST(DurableFileTest, AnotherSaveInTheMiddleLeavesEachWholeAndTheLastRenameWins) {
  TempDir dir;
  const std::string path = dir / "accounts.json";
  ASSERT_TRUE(ReplaceFileDurably(path, "old").ok());
  std::optional<Status> other;
  FileCalls calls = FileCalls::System();
  // Taking at most 4 bytes leaves this save unfinished after its first write, and that is when the
  // other one runs. The inner call uses the default system calls, so it does not come back into
  // this hook, and `other` being set keeps it to one run.
  calls.write = [&](int fd, const void* data, size_t size) {
    const ssize_t n = ::write(fd, data, size > 4 ? 4 : size);
    if (!other) other = ReplaceFileDurably(path, "the other's");
    return n;
  };
  calls.rename = [&](const char* from, const char* to) {
    // The other save is complete and visible just before this rename, so the final contents can
    // only come from the later rename.
    EXPECT_EQ(ReadAll(path), "the other's");
    return ::rename(from, to);
  };

  ASSERT_TRUE(ReplaceFileDurably(path, "this program's", calls).ok());
  ASSERT_TRUE(other.has_value());
  EXPECT_TRUE(other->ok()) << other->error().text();
  EXPECT_EQ(ReadAll(path), "this program's");
  EXPECT_EQ(ModeOf(path), 0600);
  EXPECT_THAT(TemporaryFiles(dir.path()), IsEmpty());
}

TEST(DurableFileTest, SyncsTheDataBeforeTheRenameAndTheFolderAfterIt) {
  TempDir dir;
  const std::string path = dir / "accounts.json";
  std::vector<std::string> log;
  FileCalls calls = FileCalls::System();
  // The path is looked up during the call, before the rename, so the log shows the temporary name.
  calls.fsync = [&](int fd) {
    log.push_back("fsync " + pathOfFd(fd));
    return ::fsync(fd);
  };
  calls.rename = [&](const char* from, const char* to) {
    log.push_back(std::string("rename ") + from + " -> " + to);
    return ::rename(from, to);
  };

  ASSERT_TRUE(ReplaceFileDurably(path, "data", calls).ok());
  // /proc reports resolved paths, so the folder has to be made canonical before it is compared
  // with the last entry. The rename is logged with the paths as they were passed and is compared
  // with the plain folder.
  const std::string real = std::filesystem::canonical(dir.path()).string();
  // Exactly three steps: sync the data, rename, sync the folder. Renaming first could leave the
  // new name on incomplete data after a crash, and without the last sync the rename itself might
  // be lost.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_THAT(log[0], MatchesRegex("fsync .*/accounts\\.json\\.[0-9]+\\.[A-Za-z0-9]{6}\\.tmp"));
  const std::string tmpName = log[0].substr(log[0].find_last_of('/') + 1);
  EXPECT_EQ(log[1], "rename " + dir / tmpName + " -> " + path);
  EXPECT_EQ(log[2], "fsync " + real);
}

TEST(DurableFileTest, ShortWritesAreContinued) {
  TempDir dir;
  const std::string path = dir / "accounts.json";
  FileCalls calls = FileCalls::System();
  // Ten bytes at no more than 3 per call take four writes: 3, 3, 3 and 1.
  calls.write = [](int fd, const void* data, size_t size) { return ::write(fd, data, size > 3 ? 3 : size); };
  ASSERT_TRUE(ReplaceFileDurably(path, "0123456789", calls).ok());
  EXPECT_EQ(ReadAll(path), "0123456789");
}

TEST(DurableFileTest, AFailingStepIsReportedAndTheOldFileStaysWhole) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; each breaks one call
    // in a fresh copy.
    void (*breakIt)(FileCalls&);
    const char* want;
  };
  // The comma expressions set errno first and then return -1, as the real calls do on failure.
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
    // Saved with the working calls, so there is an old file for the failing save to leave alone.
    ASSERT_TRUE(ReplaceFileDurably(path, "old").ok());
    FileCalls calls = FileCalls::System();
    tc.breakIt(calls);

    const Status s = ReplaceFileDurably(path, "new contents", calls);
    ASSERT_FALSE(s.ok());
    EXPECT_THAT(s.error().text(), HasSubstr(tc.want));
    EXPECT_THAT(s.error().text(), HasSubstr(path));
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_THAT(TemporaryFiles(dir.path()), IsEmpty());
  }
}

TEST(DurableFileTest, FolderThatCannotBeCreatedIsAnError) {
  TempDir dir;
  // A plain file in the folder's place makes creation fail whatever the user's permissions, root
  // included.
  WriteAll(dir / "data", "a file where the folder should be");
  const Status s = ReplaceFileDurably(dir / "data/accounts.json", "x");
  ASSERT_FALSE(s.ok());
  EXPECT_THAT(s.error().text(), HasSubstr("mkdir " + dir / "data"));
}

TEST(DurableFileTest, TemporaryFileThatCannotBeCreatedIsAnError) {
  TempDir dir;
  // Short enough for the file itself, too long once the temporary name's tail is added; fails for root too.
  const std::string path = dir / std::string(NAME_MAX - 5, 'a');
  WriteAll(path, "old");

  // With a NAME_MAX of 255 the file's name has 250 characters. The tail adds at least 13: two
  // dots, one digit, six random characters and ".tmp".
  const Status s = ReplaceFileDurably(path, "new");
  ASSERT_FALSE(s.ok());
  // The dot after the path shows that opening the temporary file failed, not the file itself.
  EXPECT_THAT(s.error().text(), HasSubstr("open " + path + "."));
  EXPECT_EQ(ReadAll(path), "old");
}

TEST(DurableFileTest, OnlyTemporaryFilesOfEndedProcessesAreRemoved) {
  TempDir dir;
  const std::string path = dir / "accounts.json";
  // A save that died before its rename, in a process that has ended since.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FileCalls dying = FileCalls::System();
    // Ending inside the rename leaves a written temporary file behind. _exit runs no destructors
    // or exit handlers, so the child does not tidy up what it shares with the parent.
    dying.rename = [](const char*, const char*) -> int { _exit(0); };
    (void)ReplaceFileDurably(path, "cut short", dying);
    // Reached only if the save returned without renaming; the status of 1 then fails the parent's
    // check.
    _exit(1);
  }
  int status = 0;
  // Waiting also reaps the child. Until then its process ID would still exist as a zombie and
  // could pass for a running process.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(TemporaryFiles(dir.path()).size(), 1u);

  // Each name misses one condition for removal: an ended process, the right base name, a numeric
  // process ID, or the random part. With process ID 1234 the last one leaves ".1234", 5 characters
  // where at least 9 are needed.
  std::vector<std::string> kept = {
      "accounts.json." + std::to_string(::getpid()) + ".a1B2c3.tmp",  // a save still running
      "other.json." + std::to_string(child) + ".a1B2c3.tmp",
      "accounts.json.tmp",
      "accounts.json.x.a1B2c3.tmp",
      "accounts.json." + std::to_string(child) + ".tmp",
  };
  for (const auto& name : kept) WriteAll(dir / name, "x");
  RemoveAbandonedTemporaryFiles(path);
  // The comparison is order-sensitive, and a getpid() value may sort on either side of the
  // child's.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(TemporaryFiles(dir.path()), kept);
}

}  // namespace
}  // namespace zem::accounts
