/*
 * Checks how per-account settings for remote images, a flag for asking and a list of senders, are
 * kept on disk. Each test gets its own temporary folder and opens stores on a subfolder of it. Two
 * stores on that subfolder share nothing but its files, so a second one shows what the first
 * really saved. The subfolder is not made up front, which lets a test see whether a call wrote
 * anything.
 */
#include "core/accounts/remote_images.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/accounts/test_temp_dir.h"

namespace zem::accounts {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RemoteImageStoreTest : public ::testing::Test {
 protected:
  test_support::TempDir dir_;
  std::string folder() const { return dir_.path() + "/remote-images"; }
};

TEST_F(RemoteImageStoreTest, StartsAskingWithNobodyAllowedAndWritesNothingToRead) {
  RemoteImageStore store(folder());
  auto settings = store.Get("acct-1");
  ASSERT_TRUE(settings.ok()) << settings.error().text();
  EXPECT_TRUE(settings->Ask);
  EXPECT_THAT(settings->Senders, IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(folder()));
}

TEST_F(RemoteImageStoreTest, ChangesOutliveTheStoreAndStayWithTheirAccount) {
  {
    RemoteImageStore store(folder());
    // Spaces and capitals are gone when this entry is read back, so the third call names the same
    // sender, and the entry keeps its first place in the list.
    ASSERT_TRUE(store.Allow("acct-1", "  News@Shop.Example ").ok());
    ASSERT_TRUE(store.Allow("acct-1", "ann@zem.example").ok());
    ASSERT_TRUE(store.Allow("acct-1", "news@shop.example").ok()) << "allowing twice keeps one entry";
    ASSERT_TRUE(store.SetAsk("acct-2", false).ok());
  }
  RemoteImageStore reopened(folder());
  auto first = reopened.Get("acct-1");
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(first->Ask);
  EXPECT_THAT(first->Senders, ElementsAre("news@shop.example", "ann@zem.example"));
  auto second = reopened.Get("acct-2");
  ASSERT_TRUE(second.ok());
  EXPECT_FALSE(second->Ask);
  EXPECT_THAT(second->Senders, IsEmpty());

  auto forgotten = reopened.Forget("acct-1", "NEWS@shop.example");
  ASSERT_TRUE(forgotten.ok());
  EXPECT_THAT(forgotten->Senders, ElementsAre("ann@zem.example"));
  // Another store reads the file afresh, so the removal must have reached the disk and not just
  // the returned settings.
  EXPECT_THAT(RemoteImageStore(folder()).Get("acct-1")->Senders, ElementsAre("ann@zem.example"));

#ifndef _WIN32
  // On Windows the file takes the user-only permissions of the profile folder it is made in.
  struct stat st {};
  ASSERT_EQ(::stat(reopened.PathOf("acct-1").c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries, leaving read and write for the
  // owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
}

TEST_F(RemoteImageStoreTest, ABlankSenderIsRefused) {
  RemoteImageStore store(folder());
  for (std::string_view blank : {"", "   "}) {
    EXPECT_FALSE(store.Allow("acct-1", blank).ok());
    EXPECT_FALSE(store.Forget("acct-1", blank).ok());
  }
  // The refusal has to come before any write, so the account still has no file.
  EXPECT_FALSE(std::filesystem::exists(store.PathOf("acct-1")));
}

TEST_F(RemoteImageStoreTest, AccountIdsNeverNameAFileOutsideTheFolder) {
  RemoteImageStore store(folder());
  // The explicit length of 6 keeps the NUL and the two letters after it; built from the bare
  // literal, the string would end at "nul".
  for (const std::string& id : std::vector<std::string>{"../../accounts", "..", ".hidden", "a/b", "a\\b",
                                                        std::string("nul\0id", 6)}) {
    std::filesystem::path path = store.PathOf(id);
    EXPECT_EQ(path.parent_path(), std::filesystem::path(folder())) << id;
    EXPECT_FALSE(path.filename().string().starts_with(".")) << id;
  }
  // Replacing both kinds of slash with one common character would give two accounts the same file
  // and fail here.
  EXPECT_NE(store.PathOf("a/b"), store.PathOf("a\\b"));
  ASSERT_TRUE(store.Allow("../../accounts", "x@y.example").ok());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/accounts.json"));
}

TEST_F(RemoteImageStoreTest, ABrokenFileReadsAsTheDefaultsAndTheNextChangeReplacesIt) {
  RemoteImageStore store(folder());
  // An output stream does not create missing folders, and the store has written nothing yet that
  // would have made this one.
  std::filesystem::create_directories(folder());
  std::ofstream(store.PathOf("acct-1")) << "{not json";
  auto settings = store.Get("acct-1");
  ASSERT_TRUE(settings.ok());
  EXPECT_TRUE(settings->Ask);
  ASSERT_TRUE(store.Allow("acct-1", "ann@zem.example").ok());
  EXPECT_THAT(store.Get("acct-1")->Senders, ElementsAre("ann@zem.example"));
}

TEST_F(RemoteImageStoreTest, AFailedWriteIsReportedAndLeavesTheOldFile) {
  RemoteImageStore good(folder());
  ASSERT_TRUE(good.Allow("acct-1", "ann@zem.example").ok());
  // Starting from the system's calls and replacing just fsync makes the flush the one step that
  // fails.
  FileCalls calls = FileCalls::System();
  calls.fsync = [](int) {
    errno = EIO;
    return -1;
  };
  RemoteImageStore failing(folder(), calls);
  auto changed = failing.Allow("acct-1", "bob@zem.example");
  EXPECT_FALSE(changed.ok());
  // Both stores work on the same folder, so the good one reads whatever the failed change left
  // behind.
  EXPECT_THAT(good.Get("acct-1")->Senders, ElementsAre("ann@zem.example"));
}

}  // namespace
}  // namespace zem::accounts
