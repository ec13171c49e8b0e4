/*
 * Checks the registry against real files, comparing what its methods return with what reached the
 * disk. Tests open a registry in a temporary folder, change it, then either decode the file or
 * open a second registry on the same path to stand for a restart. Where a test must prove that a
 * call did or did not write, it deletes the file first and looks whether it returns. The
 * POSIX-only tests swap single file calls to make a save fail or the process die midway.
 */
#include "core/accounts/registry.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/accounts/test_temp_dir.h"

namespace zem::accounts {

// Googletest finds this by argument-dependent lookup, so it stands in zem::accounts itself and not
// in the unnamed namespace below.
inline void PrintTo(const Account& a, std::ostream* os) {
  *os << "{" << a.ID << ", " << a.Email << "}";
}

namespace {

using test_support::Exists;
using test_support::ModeOf;
using test_support::ReadAll;
using test_support::TempDir;
using test_support::TemporaryFiles;
using test_support::WriteAll;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

const Account kAnn{"u-ann", "ann@example.com", "Ann Lee", "https://mail.example"};
// The empty display name makes this the account whose "display_name" key is left out of the file.
const Account kBo{"u-bo", "bo@example.com", "", "https://mail.example"};
const Account kCy{"u-cy", "cy@example.org", "Cy", "http://127.0.0.1:8025"};

std::vector<std::string> ids(const std::vector<Account>& accounts) {
  std::vector<std::string> out;
  for (const auto& a : accounts) out.push_back(a.ID);
  return out;
}

// Gives each test its own folder. The registry's path lies in a subfolder that does not exist at
// first, so tests can also see when that folder gets created.
class RegistryTest : public ::testing::Test {
 protected:
  // Each call loads the file anew, so a second call shows only what was saved, not what another
  // registry holds in memory.
  std::unique_ptr<Registry> open() {
    auto r = OpenRegistry(path_);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text());
    return r.ok() ? std::move(r).value() : nullptr;
  }
  // The registry as the next start of the program sees it.
  RegistryData onDisk() { return DecodeRegistry(ReadAll(path_)).value_or(RegistryData{}); }

  // Must be declared before path_, whose initializer uses it.
  TempDir dir_;
  std::string path_ = dir_ / "Zem Mail/accounts.json";
};

// A name with visible text comes back with its surrounding spaces; one made only of spaces, tabs
// or no-break spaces gives way to the email address.
TEST(AccountTest, NameIsDisplayNameUnlessBlank) {
  EXPECT_EQ((Account{"1", "a@x", " Ann ", ""}).Name(), " Ann ");
  EXPECT_EQ((Account{"1", "a@x", "", ""}).Name(), "a@x");
  EXPECT_EQ((Account{"1", "a@x", " \t\u00a0", ""}).Name(), "a@x");
}

TEST_F(RegistryTest, FreshDataDirectoryIsEmptyAndCreatesNothing) {
  auto reg = open();
  EXPECT_THAT(reg->Accounts(), IsEmpty());
  EXPECT_EQ(reg->Current(), std::nullopt);
  EXPECT_THAT(reg->RecentSearches("u-ann"), IsEmpty());
  // Not even the folder may appear before the first change.
  EXPECT_FALSE(Exists(dir_ / "Zem Mail"));
}

TEST_F(RegistryTest, FirstSaveCreatesOwnerOnlyFolderAndFile) {
  auto reg = open();
  ASSERT_TRUE(reg->Upsert(kAnn).ok());
#ifndef _WIN32
  // On Windows both take the user-only permissions of the profile folder they are made in.
  EXPECT_EQ(ModeOf(dir_ / "Zem Mail"), 0700);
  EXPECT_EQ(ModeOf(path_), 0600);
#endif
  EXPECT_EQ(ReadAll(path_), R"({
  "accounts": [
    {
      "id": "u-ann",
      "email": "ann@example.com",
      "display_name": "Ann Lee",
      "server_url": "https://mail.example"
    }
  ],
  "current": "u-ann"
})");
}

TEST_F(RegistryTest, SigningInAgainMovesTheAccountToTheEndAndMakesItCurrent) {
  auto reg = open();
  ASSERT_TRUE(reg->Upsert(kAnn).ok());
  ASSERT_TRUE(reg->Upsert(kBo).ok());
  Account annRenamed = kAnn;
  annRenamed.DisplayName = "Ann Lee-Smith";
  ASSERT_TRUE(reg->Upsert(annRenamed).ok());

  // Ann was added first, so finding her last shows that the entry was moved and not merely updated
  // in place.
  EXPECT_THAT(reg->Accounts(), ElementsAre(kBo, annRenamed));
  EXPECT_EQ(reg->Current(), annRenamed);
  EXPECT_EQ(onDisk().Accounts, reg->Accounts());
  EXPECT_EQ(onDisk().Current, "u-ann");
  EXPECT_EQ(open()->Current(), annRenamed);
}

TEST_F(RegistryTest, RemovingTheCurrentAccountPassesCurrentToTheFirstLeft) {
  auto reg = open();
  // Every Upsert makes its account current, which leaves kCy current after the loop; SetCurrent
  // then hands the role to kAnn.
  for (const auto& a : {kAnn, kBo, kCy}) ASSERT_TRUE(reg->Upsert(a).ok());
  ASSERT_TRUE(reg->SetCurrent("u-ann").ok());

  ASSERT_TRUE(reg->Remove("u-ann").ok());
  EXPECT_THAT(ids(reg->Accounts()), ElementsAre("u-bo", "u-cy"));
  EXPECT_EQ(reg->Current(), kBo);
  EXPECT_EQ(onDisk().Current, "u-bo");

  // Removing another account leaves the current one alone.
  ASSERT_TRUE(reg->Remove("u-cy").ok());
  EXPECT_EQ(onDisk().Current, "u-bo");

  ASSERT_TRUE(reg->Remove("u-bo").ok());
  EXPECT_EQ(reg->Current(), std::nullopt);
  // Removing the last account empties the current ID, and an empty ID is left out of the file.
  EXPECT_EQ(ReadAll(path_), "{\n  \"accounts\": []\n}");
}

TEST_F(RegistryTest, RemovingAnUnknownAccountStillSaves) {
  auto reg = open();
  ASSERT_TRUE(reg->Upsert(kAnn).ok());
  // With the file gone, finding kAnn on disk afterwards proves that Remove wrote the whole
  // registry although it matched no account.
  ASSERT_EQ(::unlink(path_.c_str()), 0);
  ASSERT_TRUE(reg->Remove("nobody").ok());
  EXPECT_THAT(onDisk().Accounts, ElementsAre(kAnn));
}

TEST_F(RegistryTest, CurrentFallsBackToTheFirstAccountWhenItNamesNone) {
  // Written directly, because the starting point is a stored "current" that matches no account.
  ASSERT_TRUE(ReplaceFileDurably(path_, R"({"accounts": [{"id": "u-bo", "email": "bo@example.com",
      "server_url": "https://mail.example"}, {"id": "u-cy", "email": "cy@example.org", "display_name": "Cy",
      "server_url": "http://127.0.0.1:8025"}], "current": "u-gone"})")
                  .ok());
  auto reg = open();
  EXPECT_EQ(reg->Current(), kBo);

  // SetCurrent trusts its caller; an unknown ID is written as given.
  ASSERT_TRUE(reg->SetCurrent("u-unknown").ok());
  EXPECT_EQ(onDisk().Current, "u-unknown");
  // The fallback is worked out on each read and does not replace the stored ID, which is still
  // "u-unknown".
  EXPECT_EQ(reg->Current(), kBo);
  ASSERT_TRUE(reg->SetCurrent("u-cy").ok());
  EXPECT_EQ(reg->Current(), kCy);
}

TEST_F(RegistryTest, RecordSearchPutsNewestFirstWithoutCaseInsensitiveDuplicates) {
  auto reg = open();
  ASSERT_TRUE(reg->RecordSearch("u-ann", "from:bo").ok());
  ASSERT_TRUE(reg->RecordSearch("u-ann", "  invoice\t").ok());
  ASSERT_TRUE(reg->RecordSearch("u-ann", "FROM:Bo").ok());
  // The older "from:bo" is gone and the newest spelling stays, while "invoice" lost its
  // surrounding blanks when it was recorded.
  EXPECT_THAT(reg->RecentSearches("u-ann"), ElementsAre("FROM:Bo", "invoice"));
  EXPECT_THAT(reg->RecentSearches("u-bo"), IsEmpty());
  EXPECT_THAT(open()->RecentSearches("u-ann"), ElementsAre("FROM:Bo", "invoice"));
}

TEST_F(RegistryTest, RecordSearchComparesWithUnicodeCaseFolding) {
  struct Case {
    const char* first;
    const char* second;
    bool same;
  };
  // Folding maps one code point to one, so ß stays ß: "STRASSE" would have a different length and
  // not match. Both sigmas meet because each has the upper case Σ, whose lower case is σ.
  const Case cases[] = {
      {"Zoë", "ZOË", true},       {"σας", "ΣΑΣ", true},  // final sigma folds with sigma
      {"ſtraße", "STRAßE", true},                        // long s folds with s
      {"\u212a", "k", true},                             // Kelvin sign
      {"İ", "i", false},                                 // Turkic I-forms fold only to themselves
      {"ı", "I", false},          {"ab", "abc", false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(std::string(tc.first) + " / " + tc.second);
    // A folder per case keeps the searches of earlier cases out of the list.
    TempDir dir;
    auto reg = std::move(OpenRegistry(dir / "accounts.json")).value();
    ASSERT_TRUE(reg->RecordSearch("u", tc.first).ok());
    ASSERT_TRUE(reg->RecordSearch("u", tc.second).ok());
    if (tc.same) {
      // Of two equal texts the one recorded last is kept.
      EXPECT_THAT(reg->RecentSearches("u"), ElementsAre(tc.second));
    } else {
      EXPECT_THAT(reg->RecentSearches("u"), ElementsAre(tc.second, tc.first));
    }
  }
}

TEST_F(RegistryTest, BlankSearchChangesAndWritesNothing) {
  auto reg = open();
  // The ideographic space U+3000 is trimmed like the ASCII blanks, which leaves nothing to record.
  ASSERT_TRUE(reg->RecordSearch("u-ann", " \t\u3000 ").ok());
  EXPECT_FALSE(Exists(dir_ / "Zem Mail"));
  ASSERT_TRUE(reg->RecordSearch("u-ann", "x").ok());
  // Removes the file so that any write by the blank search below would bring it back.
  ASSERT_EQ(::unlink(path_.c_str()), 0);
  ASSERT_TRUE(reg->RecordSearch("u-ann", "").ok());
  EXPECT_FALSE(Exists(path_));
  EXPECT_THAT(reg->RecentSearches("u-ann"), ElementsAre("x"));
}

TEST_F(RegistryTest, KeepsTheEightNewestSearches) {
  auto reg = open();
  for (int i = 1; i <= 9; ++i) ASSERT_TRUE(reg->RecordSearch("u", "q" + std::to_string(i)).ok());
  // Nine were recorded for eight places, so q1, the oldest, fell off the end.
  EXPECT_THAT(reg->RecentSearches("u"), ElementsAre("q9", "q8", "q7", "q6", "q5", "q4", "q3", "q2"));
  // Repeating a kept search moves it up without dropping another.
  ASSERT_TRUE(reg->RecordSearch("u", "Q5").ok());
  // Skipping the old q5 frees the place that "Q5" takes, so the count stays at eight and q2
  // survives.
  EXPECT_THAT(reg->RecentSearches("u"), ElementsAre("Q5", "q9", "q8", "q7", "q6", "q4", "q3", "q2"));
}

TEST_F(RegistryTest, RemoveSearchNeedsAnExactMatchAndAlwaysSaves) {
  auto reg = open();
  ASSERT_TRUE(reg->RecordSearch("u-ann", "Invoice").ok());
  ASSERT_TRUE(reg->RecordSearch("u-ann", "from:bo").ok());

  // The file must reappear even though "invoice" differs in case from the stored "Invoice" and
  // removes nothing.
  ASSERT_EQ(::unlink(path_.c_str()), 0);
  ASSERT_TRUE(reg->RemoveSearch("u-ann", "invoice").ok());
  EXPECT_THAT(reg->RecentSearches("u-ann"), ElementsAre("from:bo", "Invoice"));
  EXPECT_TRUE(Exists(path_));

  // The leading space counts here, unlike in RecordSearch, which trims its text.
  ASSERT_TRUE(reg->RemoveSearch("u-ann", " Invoice").ok());
  EXPECT_THAT(reg->RecentSearches("u-ann"), ElementsAre("from:bo", "Invoice"));
  ASSERT_TRUE(reg->RemoveSearch("u-ann", "Invoice").ok());
  EXPECT_THAT(onDisk().RecentSearches->at("u-ann"), ElementsAre("from:bo"));
}

TEST_F(RegistryTest, RemoveSearchForAnAccountWithoutSearches) {
  // Without any searches on record nothing is added to the file.
  auto reg = open();
  // No search was recorded yet, so the map is absent and RemoveSearch does not create it; the save
  // still happens.
  ASSERT_TRUE(reg->RemoveSearch("u-bo", "x").ok());
  EXPECT_EQ(ReadAll(path_), "{\n  \"accounts\": []\n}");

  // Once searches exist the account gets an empty list of its own.
  ASSERT_TRUE(reg->RecordSearch("u-ann", "x").ok());
  ASSERT_TRUE(reg->RemoveSearch("u-bo", "x").ok());
  // Looks at the raw text, because RecentSearches returns the same empty result for an empty list
  // and a missing one.
  EXPECT_THAT(ReadAll(path_), HasSubstr("\"u-bo\": []"));
  EXPECT_THAT(reg->RecentSearches("u-bo"), IsEmpty());
}

TEST_F(RegistryTest, RemovingAnAccountDropsItsSearches) {
  auto reg = open();
  ASSERT_TRUE(reg->Upsert(kAnn).ok());
  ASSERT_TRUE(reg->RecordSearch("u-ann", "a").ok());
  // Searches can be recorded for an ID that has no account; this entry shows that only the removed
  // account's list goes.
  ASSERT_TRUE(reg->RecordSearch("u-bo", "b").ok());
  ASSERT_TRUE(reg->Remove("u-ann").ok());
  EXPECT_THAT(reg->RecentSearches("u-ann"), IsEmpty());
  ASSERT_TRUE(onDisk().RecentSearches.has_value());
  EXPECT_EQ(onDisk().RecentSearches->count("u-ann"), 0u);
  EXPECT_THAT(onDisk().RecentSearches->at("u-bo"), ElementsAre("b"));
}

TEST_F(RegistryTest, BrokenFileOpensEmptyAndIsOverwrittenByTheNextChange) {
  // Some of these are not JSON at all, others are valid JSON of the wrong shape; both kinds open
  // as an empty registry.
  const char* broken[] = {"{\"accounts\": [", "", "garbage", "[1, 2]", R"({"accounts": "u-ann"})"};
  for (const char* contents : broken) {
    SCOPED_TRACE(contents);
    // Has to be written in every round, since the Upsert at the end of the previous one left a
    // valid file.
    ASSERT_TRUE(ReplaceFileDurably(path_, contents).ok());
    auto reg = open();
    EXPECT_THAT(reg->Accounts(), IsEmpty());
    EXPECT_EQ(ReadAll(path_), contents);  // opening alone writes nothing
    ASSERT_TRUE(reg->Upsert(kBo).ok());
    EXPECT_THAT(onDisk().Accounts, ElementsAre(kBo));
  }
}

TEST_F(RegistryTest, UnknownKeysAreDroppedAtTheNextSave) {
  ASSERT_TRUE(ReplaceFileDurably(path_, R"({"accounts": [{"id": "u-bo", "email": "bo@example.com",
      "server_url": "https://mail.example", "photo": "x"}], "window": {"w": 1}, "version": 2})")
                  .ok());
  auto reg = open();
  // The account is already there; the call serves to trigger a save, which writes only the fields
  // the registry knows.
  ASSERT_TRUE(reg->SetCurrent("u-bo").ok());
  EXPECT_EQ(ReadAll(path_), R"({
  "accounts": [
    {
      "id": "u-bo",
      "email": "bo@example.com",
      "server_url": "https://mail.example"
    }
  ],
  "current": "u-bo"
})");
}

TEST_F(RegistryTest, UnreadableFileIsAnError) {
  // A folder in the file's place opens but cannot be read, even by root.
  ASSERT_TRUE(std::filesystem::create_directories(path_));
  auto r = OpenRegistry(path_);
  ASSERT_FALSE(r.ok());
  EXPECT_THAT(r.error().text(), HasSubstr(path_));

#ifndef _WIN32
  // Root may read a file whatever its mode, so the permission case would not fail for it.
  if (geteuid() != 0) {
    // The empty folder has to go before a regular file can take its path.
    ASSERT_EQ(::rmdir(path_.c_str()), 0);
    WriteAll(path_, "{}");
    ASSERT_EQ(::chmod(path_.c_str(), 0), 0);
    auto denied = OpenRegistry(path_);
    ASSERT_FALSE(denied.ok());
    EXPECT_THAT(denied.error().text(), HasSubstr("open " + path_));
  }
#endif
}

#ifndef _WIN32
// The failing and dying steps are POSIX calls; platform/windows/durable_file_test.cpp breaks Windows' own.
TEST_F(RegistryTest, FailedSaveKeepsTheChangeForTheNextSave) {
  bool failing = false;
  FileCalls calls = FileCalls::System();
  // Captures the flag by reference, so the test can switch failures on and off after the registry
  // has its copy of the calls. The comma expression sets errno and then yields -1, as a failing
  // fsync does.
  calls.fsync = [&](int fd) { return failing ? (errno = EIO, -1) : ::fsync(fd); };
  auto reg = std::move(OpenRegistry(path_, calls)).value();
  ASSERT_TRUE(reg->Upsert(kAnn).ok());

  failing = true;
  const Status failed = reg->Upsert(kBo);
  ASSERT_FALSE(failed.ok());
  EXPECT_THAT(failed.error().text(), HasSubstr("sync " + path_));
  // Disk and memory differ now: the file still has only kAnn, while the registry already answers
  // with kBo.
  EXPECT_THAT(onDisk().Accounts, ElementsAre(kAnn));
  EXPECT_EQ(reg->Current(), kBo);

  failing = false;
  // A change that has nothing to do with accounts is enough, because each save writes all of data_
  // and so brings kBo along.
  ASSERT_TRUE(reg->RecordSearch("u-bo", "x").ok());
  EXPECT_THAT(onDisk().Accounts, ElementsAre(kAnn, kBo));
  EXPECT_EQ(onDisk().Current, "u-bo");
}

TEST_F(RegistryTest, CrashBetweenWriteAndRenameLeavesTheOldFile) {
  auto reg = open();
  ASSERT_TRUE(reg->Upsert(kAnn).ok());
  const std::string before = ReadAll(path_);

  // The process dies at the moment it would rename the written temporary file. The child must share
  // this test's folder, so it is forked rather than started afresh.
  GTEST_FLAG_SET(death_test_style, "fast");
  FileCalls dying = FileCalls::System();
  // _exit ends the process without running destructors or exit handlers, so nothing gets a chance
  // to clean up the temporary file.
  dying.rename = [](const char*, const char*) -> int { _exit(3); };
  // The statement runs in a forked child, so its kBo never enters this process's memory, but the
  // files it leaves are visible here.
  EXPECT_EXIT(
      {
        auto doomed = std::move(OpenRegistry(path_, dying)).value();
        (void)doomed->Upsert(kBo);
      },
      ::testing::ExitedWithCode(3), "");

  EXPECT_EQ(ReadAll(path_), before);
  const std::vector<std::string> leftover = TemporaryFiles(dir_ / "Zem Mail");
  ASSERT_EQ(leftover.size(), 1u);
  // The temporary file is already complete; only the rename was missing.
  EXPECT_THAT(DecodeRegistry(ReadAll(dir_ / "Zem Mail/" + leftover[0]))->Accounts, ElementsAre(kAnn, kBo));

  // Opening discards the leftover instead of adopting it, so kBo is lost and the last completed
  // save counts.
  auto reopened = open();
  EXPECT_THAT(reopened->Accounts(), ElementsAre(kAnn));
  EXPECT_THAT(TemporaryFiles(dir_ / "Zem Mail"), IsEmpty()) << "the dead process's file is removed";
  ASSERT_TRUE(reopened->Upsert(kCy).ok());
  EXPECT_THAT(onDisk().Accounts, ElementsAre(kAnn, kCy));
}

#endif

TEST_F(RegistryTest, ConcurrentChangesAreAllKept) {
  auto reg = open();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop goes on changing t while the threads
    // run. The rest is captured by reference, which holds because the threads are joined before
    // those locals go away.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        const std::string id = "u-" + std::to_string(t) + "-" + std::to_string(i);
        EXPECT_TRUE(reg->Upsert({id, id + "@example.com", "", "https://x"}).ok());
        EXPECT_TRUE(reg->RecordSearch(id, "s").ok());
      }
    });
  }
  for (auto& th : threads) th.join();
  // Four threads add ten distinct IDs each, so one lost update would show in the count.
  EXPECT_EQ(reg->Accounts().size(), 40u);
  const RegistryData disk = onDisk();
  // The orders must match too, which they do because each save happens under the same lock as its
  // change.
  EXPECT_EQ(disk.Accounts, reg->Accounts());
  EXPECT_EQ(disk.RecentSearches->size(), 40u);
}

}  // namespace
}  // namespace zem::accounts
