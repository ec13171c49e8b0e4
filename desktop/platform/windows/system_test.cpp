// The user's folders and owner-only files, against Windows (or Wine) itself.
// windows.h first: the other Windows headers need its types.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/shell_files.h"
#include "platform/user_dirs.h"
#include "platform/windows/utf16.h"

namespace zem::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using windows::Widen;

// Gives the SID in text form, as it appears in an SDDL string, so that ownerOnly can search for
// it.
std::string currentUserSid() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  DWORD size = 0;
  // Called without a buffer, this fails on purpose and only reports the size needed.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buf(size);
  GetTokenInformation(token, TokenUser, buf.data(), size, &size);
  CloseHandle(token);
  wchar_t* sid = nullptr;
  // User.Sid points into buf, so buf has to live until the conversion is done. The text is a
  // separate allocation that LocalFree releases.
  ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &sid);
  std::string out = windows::Narrow(sid);
  LocalFree(sid);
  return out;
}

// The object's DACL in SDDL form, e.g. "D:P(A;OICI;FA;;;S-1-5-21-…)".
std::string daclOf(const std::string& path) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(Widen(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                            nullptr, nullptr, &sd) != ERROR_SUCCESS) {
    // This text contains no access entry, so ownerOnly rejects it and prints it in the failure.
    return "unreadable";
  }
  wchar_t* text = nullptr;
  ConvertSecurityDescriptorToStringSecurityDescriptorW(sd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
                                                       nullptr);
  std::string out = windows::Narrow(text);
  LocalFree(text);
  LocalFree(sd);
  return out;
}

// Whether the DACL (in SDDL) grants the current user full access and nobody else anything, SYSTEM aside.
// Windows keeps the protected DACL as written; Wine keeps the Unix mode it maps to and shows that.
::testing::AssertionResult ownerOnly(const std::string& dacl) {
  const std::string user = currentUserSid();
  // Matches the tail of an entry such as "(A;OICI;FA;;;S-1-5-21-…)", so folders with inheritance
  // flags and files without them both pass.
  if (dacl.find(";FA;;;" + user + ")") == std::string::npos) {
    return ::testing::AssertionFailure() << dacl << " gives " << user << " no full access";
  }
  // SDDL aliases for Everyone, Users, Authenticated Users, Guests and Interactive. The closing
  // parenthesis ties the match to the account field at the end of an entry.
  for (const char* other : {";WD)", ";BU)", ";AU)", ";BG)", ";IU)"}) {
    if (dacl.find(other) != std::string::npos)
      return ::testing::AssertionFailure() << dacl << " lets others in";
  }
  return ::testing::AssertionSuccess();
}

// Gives each test a folder of its own with a random number in its name and removes it with its
// contents afterwards.
class SystemTest : public ::testing::Test {
 protected:
  SystemTest() {
    std::random_device seed;
    dir_ = (fs::temp_directory_path() / ("zem-system-test-" + std::to_string(seed()))).string();
    fs::create_directories(dir_);
  }
  ~SystemTest() override {
    // With an error code remove_all reports failure instead of throwing, which would end the
    // program if it left a destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string dir_;
};

TEST_F(SystemTest, ConfigurationFolderIsTheRoamingApplicationData) {
  auto dir = UserConfigDir();
  ASSERT_TRUE(dir.ok()) << dir.error().text();
  const char* appdata = std::getenv("APPDATA");
  ASSERT_NE(appdata, nullptr);
  EXPECT_EQ(*dir, appdata);
  EXPECT_TRUE(fs::is_directory(*dir));
}

TEST_F(SystemTest, TemporaryFolderFollowsTmpWithoutItsTrailingSeparator) {
  const std::string before = TempDir();
  EXPECT_TRUE(fs::is_directory(before)) << before;
  EXPECT_NE(before.back(), '\\');
  // GetTempPathW reads TMP from the process environment, so the change takes effect at once.
  // TempDir must return the folder without the backslash added here.
  ASSERT_EQ(_putenv_s("TMP", (dir_ + "\\").c_str()), 0);
  EXPECT_EQ(TempDir(), dir_);
  // Put back because later tests in this process build dir_ from the temporary folder, and the one
  // set above is about to be deleted.
  ASSERT_EQ(_putenv_s("TMP", before.c_str()), 0);
}

TEST_F(SystemTest, HostNameIsKnown) {
  auto name = HostName();
  ASSERT_TRUE(name.ok()) << name.error().text();
  EXPECT_FALSE(name->empty());
}

TEST_F(SystemTest, TemporaryFoldersAreNewAndTheUsersOnly) {
  // A set drops duplicates, so a size of 3 at the end proves that the names differ.
  std::set<std::string> made;
  for (int i = 0; i < 3; ++i) {
    auto folder = MakeTempFolder(dir_, "zem-mail-");
    ASSERT_TRUE(folder.ok()) << folder.error().text();
    EXPECT_THAT(*folder, MatchesRegex(".*\\\\zem-mail-\\d+"));
    EXPECT_TRUE(fs::is_directory(*folder));
    EXPECT_TRUE(ownerOnly(daclOf(*folder)));
    made.insert(*folder);
  }
  EXPECT_EQ(made.size(), 3u);

  // The parent does not exist, so the first attempt fails with something other than a name clash
  // and the error names the path.
  auto missing = MakeTempFolder(dir_ + "\\no such folder", "zem-mail-");
  ASSERT_FALSE(missing.ok());
  EXPECT_THAT(missing.error().text(), HasSubstr("no such folder"));
}

TEST_F(SystemTest, OwnerOnlyFilesReplaceEarlierOnesAndTheirPermissions) {
  // The earlier text has 23 characters and the new content 10 bytes, so any leftover tail would
  // show in the comparison.
  const std::string path = dir_ + "\\report.pdf";
  { std::ofstream(path) << "an earlier, longer file"; }
  ASSERT_FALSE(ownerOnly(daclOf(path))) << "the earlier file must start readable by others";
  // The length is given because a string built from the literal alone would stop at the zero byte
  // and hold only "%PDF".
  ASSERT_TRUE(WriteFileOwnerOnly(path, std::string("%PDF\0bytes", 10)).ok());
  std::ifstream in(path, std::ios::binary);
  std::ostringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), std::string("%PDF\0bytes", 10));
  EXPECT_TRUE(ownerOnly(daclOf(path)));

  // Creation fails here for want of the folder, not because the file exists, so nothing is deleted
  // and the "open" error is returned.
  const Status refused = WriteFileOwnerOnly(dir_ + "\\missing\\x.txt", "x");
  ASSERT_FALSE(refused.ok());
  EXPECT_THAT(refused.error().text(), HasSubstr("open "));
}

}  // namespace
}  // namespace zem::platform
