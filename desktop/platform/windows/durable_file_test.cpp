// The durable replace against the real file system (Wine's, under the cross build).
#include "core/accounts/durable_file.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/windows/utf16.h"

namespace zem::accounts {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

// Each test works in a randomly named folder, so parallel runs do not meet. The "Zem Mail" folder
// inside it is deliberately not created here: the first save has to make it.
class DurableFileTest : public ::testing::Test {
 protected:
  DurableFileTest() {
    std::random_device seed;
    dir_ = fs::temp_directory_path() / ("zem-durable-test-" + std::to_string(seed()));
    fs::create_directories(dir_);
    path_ = (dir_ / "Zem Mail" / "accounts.json").string();
  }
  ~DurableFileTest() override {
    // The error_code overload reports failure without throwing, and an exception leaving a
    // destructor would end the whole test run.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  // Sorted because directory order is unspecified, so that tests can compare the result with a
  // fixed list. Throws if no save has created the folder yet.
  std::vector<std::string> temporaryFiles() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_ / "Zem Mail")) {
      const std::string name = e.path().filename().string();
      if (name.ends_with(".tmp")) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(DurableFileTest, CreatesFoldersThenReplacesWholeFiles) {
  ASSERT_TRUE(ReplaceFileDurably(path_, "first").ok());
  EXPECT_EQ(read(path_), "first");
  ASSERT_TRUE(ReplaceFileDurably(path_, "second, longer").ok());
  EXPECT_EQ(read(path_), "second, longer");
  // With no data the write loop is never entered; the new file is still flushed and renamed over
  // the old one.
  ASSERT_TRUE(ReplaceFileDurably(path_, "").ok());
  EXPECT_EQ(read(path_), "");
  EXPECT_THAT(temporaryFiles(), IsEmpty());
}

TEST_F(DurableFileTest, WritesFlushesThenReplacesAFileOfItsOwn) {
  ASSERT_TRUE(ReplaceFileDurably(path_, "old").ok());
  std::vector<std::string> steps;
  FileCalls calls = FileCalls::System();
  // A second, untouched set of calls for the wrappers below to forward to. Forwarding through
  // `calls` itself would make each wrapper call itself without end.
  const auto system = FileCalls::System();
  calls.write = [&](void* f, const void* d, std::uint32_t n, std::uint32_t* w) {
    steps.push_back("write");
    // Short writes: the rest must follow.
    return system.write(f, d, std::min<std::uint32_t>(n, 3), w);
  };
  calls.flush = [&](void* f) {
    steps.push_back("flush");
    return system.flush(f);
  };
  calls.replace = [&](const wchar_t* from, const wchar_t* to) {
    steps.push_back("replace");
    // At this moment both files exist side by side, so the name, the finished contents and the
    // untouched old file can all be checked before the rename.
    const std::string tmp = platform::windows::Narrow(from);
    EXPECT_THAT(tmp, MatchesRegex(".*accounts\\.json\\." + std::to_string(GetCurrentProcessId()) +
                                  "\\.\\w\\w\\w\\w\\w\\w\\.tmp"));
    EXPECT_EQ(read(tmp), "new contents") << "the replacement is complete before it takes the old one's place";
    EXPECT_EQ(read(platform::windows::Narrow(to)), "old");
    return system.replace(from, to);
  };
  ASSERT_TRUE(ReplaceFileDurably(path_, "new contents", calls).ok());
  EXPECT_EQ(read(path_), "new contents");
  // "new contents" is 12 bytes and each write takes at most 3, which makes four writes. The flush
  // must come after the last of them and before the rename.
  EXPECT_THAT(steps, ElementsAre("write", "write", "write", "write", "flush", "replace"));
}

// Breaks one step at a time and expects the same outcome each time: an error naming the step, the
// old contents still in place and the temporary file deleted.
TEST_F(DurableFileTest, AFailingStepKeepsTheOldFileAndLeavesNothingBehind) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas capture nothing. Each fake sets the last
    // error itself because the code under test builds its message from GetLastError.
    void (*breakIt)(FileCalls&);
    const char* prefix;
  };
  const Case cases[] = {
      {"write",
       [](FileCalls& c) {
         c.write = [](void*, const void*, std::uint32_t, std::uint32_t*) {
           SetLastError(ERROR_DISK_FULL);
           return false;
         };
       },
       "write "},
      {"flush",
       [](FileCalls& c) {
         c.flush = [](void*) {
           SetLastError(ERROR_WRITE_FAULT);
           return false;
         };
       },
       "sync "},
      {"replace",
       [](FileCalls& c) {
         c.replace = [](const wchar_t*, const wchar_t*) {
           SetLastError(ERROR_ACCESS_DENIED);
           return false;
         };
       },
       "rename "},
  };
  ASSERT_TRUE(ReplaceFileDurably(path_, "old").ok());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileCalls calls = FileCalls::System();
    c.breakIt(calls);
    const Status s = ReplaceFileDurably(path_, "new", calls);
    ASSERT_FALSE(s.ok());
    // The message names the temporary file, whose name starts with the full target path, so the
    // step's word followed by path_ is found in it.
    EXPECT_THAT(s.error().text(), HasSubstr(c.prefix + path_));
    EXPECT_EQ(read(path_), "old");
    EXPECT_THAT(temporaryFiles(), IsEmpty());
  }
}

// Four threads save the same file 20 times each, so renames collide. Every save must still
// succeed, which relies on the retry in the system's replace call.
TEST_F(DurableFileTest, ConcurrentSavesEachLeaveAWholeFile) {
  std::vector<std::thread> threads;
  std::vector<std::string> written;
  // Lengths 1000 to 1003, each with its own letter, so a truncated file or a mixture of two saves
  // equals none of the four.
  for (int t = 0; t < 4; ++t) written.push_back(std::string(1000 + t, static_cast<char>('a' + t)));
  std::atomic<int> failures{0};
  std::mutex mu;
  std::set<std::string> errors;
  for (int t = 0; t < 4; ++t) {
    // `t` is captured by value since the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        if (const Status s = ReplaceFileDurably(path_, written[t]); !s.ok()) {
          ++failures;
          std::lock_guard lock(mu);
          // Keeps only the text from the last colon on. The part before it holds a random file
          // name, which would make every failure look different in the set.
          errors.insert(s.error().text().substr(s.error().text().rfind(": ")));
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0) << ::testing::PrintToString(errors);
  // Which thread saves last is not fixed, so any of the four contents is accepted, but only as a
  // whole.
  EXPECT_THAT(written, ::testing::Contains(read(path_)));
  EXPECT_THAT(temporaryFiles(), IsEmpty());
}

TEST_F(DurableFileTest, OnlyTheFilesOfEndedProcessesAreRemoved) {
  // This save also creates the folder that the hand-made files go into.
  ASSERT_TRUE(ReplaceFileDurably(path_, "{}").ok());
  const fs::path folder = dir_ / "Zem Mail";
  // Process IDs are multiples of four below 2^32; this one names no process.
  const std::vector<std::string> names = {
      "accounts.json.4294967292.a1B2c3.tmp",                                     // an ended save
      "accounts.json." + std::to_string(GetCurrentProcessId()) + ".a1B2c3.tmp",  // a save still running
      "accounts.json.notapid.a1B2c3.tmp",                                        // not a save's name
      "other.json.4294967292.a1B2c3.tmp",                                        // another file's save
  };
  for (const auto& n : names) std::ofstream(folder / n) << "x";
  RemoveAbandonedTemporaryFiles(path_);
  // Only names[0] goes. 4294967292 still fits in 32 bits, so that ID is really looked up rather
  // than rejected by its size. The other three are listed in sorted order: a digit sorts before
  // "n", and "accounts" before "other".
  EXPECT_THAT(temporaryFiles(), ElementsAre(names[1], names[2], names[3]));
}

TEST_F(DurableFileTest, ReadsWholeFilesAndTellsMissingFromUnreadable) {
  auto missing = ReadFileIfExists(path_);
  ASSERT_TRUE(missing.ok());
  // A missing file is a success without a value, which callers can tell from both an empty file
  // and an error.
  EXPECT_FALSE(missing->has_value());

  // Larger than the 8192-byte read buffer: twelve full reads give 98304 bytes and a thirteenth the
  // remaining 1696, so the pieces must be joined correctly.
  std::string big(100000, 'z');
  ASSERT_TRUE(ReplaceFileDurably(path_, big).ok());
  EXPECT_EQ(ReadFileIfExists(path_).value(), big);

  const std::string folder = (dir_ / "a folder").string();
  fs::create_directories(folder);
  // The reader's backup-semantics flag lets a folder be opened, so it is the read that fails. The
  // result must be an error and not count as missing.
  auto unreadable = ReadFileIfExists(folder);
  ASSERT_FALSE(unreadable.ok());
  EXPECT_THAT(unreadable.error().text(), HasSubstr(folder));
}

}  // namespace
}  // namespace zem::accounts
