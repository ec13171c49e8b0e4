/*
 * Tests the cleaning of attachment names and the creation of private folders and files. The name
 * tests compare inputs with expected results, and some pass the result through again to show that
 * a cleaned name stays as it is. The file tests work in a fresh directory under /tmp that the
 * fixture removes afterwards.
 */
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
  // The last element of "folder/" is empty and that of "a/.." is only dots, which are trimmed
  // away, so both give the fallback. "..hidden" survives because only trailing dots are cut.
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

// Names a stranger's mail can carry to make the name shown differ from the file handed to the system.
TEST(SafeFileNameTest, HostileNamesShowTheExtensionTheFileHas) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL in the first two names; a plain literal would end there, leaving
  // only "evil.sh" of the first. Control characters become "_" while direction marks vanish, which
  // is why "\0" gives "_" but a lone mark gives the fallback. "COM10" and "CONSOLE" pass because
  // the whole part before the first dot must match a device name.
  struct Case {
    std::string name, want;
  } cases[] = {
      {"evil.sh\0.pdf"s, "evil.sh_.pdf"},
      {"\0"s, "_"},
      {"tab\tand\nnewline\r.txt", "tab_and_newline_.txt"},
      {"bell\x07.txt", "bell_.txt"},
      {"del\x7f.txt", "del_.txt"},
      {"c1\u0085next\u009f.txt", "c1_next_.txt"},
      {"\u202efdp.exe", "fdp.exe"},
      {"photo\u202egpj.exe", "photogpj.exe"},
      {"a\u202ab\u202bc\u202cd\u202de.txt", "abcde.txt"},
      {"\u2066x\u2067y\u2068z\u2069.doc", "xyz.doc"},
      {"\u200fmark\u200e\u061c.txt", "mark.txt"},
      {"\u202e", "attachment"},
      {"invoice.pdf.", "invoice.pdf"},
      {"invoice.exe. . ", "invoice.exe"},
      {"...", "attachment"},
      {" ", "attachment"},
      {"CON.txt", "_CON.txt"},
      {"con", "_con"},
      {"Aux.tar.gz", "_Aux.tar.gz"},
      {"nul .txt", "_nul .txt"},
      {"COM1.log", "_COM1.log"},
      {"lpt9", "_lpt9"},
      {"CONSOLE.txt", "CONSOLE.txt"},
      {"COM10.txt", "COM10.txt"},
      {"folder\\CON.txt", "_CON.txt"},
      {"bad\xff\xfe.txt", "bad\uFFFD\uFFFD.txt"},
  };
  for (const auto& c : cases) {
    std::string safe = SafeFileName(c.name);
    EXPECT_EQ(safe, c.want) << c.name;
    EXPECT_EQ(SafeFileName(safe), safe) << "not stable: " << c.name;
  }
}

TEST(SafeFileNameTest, LongNamesKeepTheirExtensionWithinTheLimit) {
  std::string stem(300, 'a');
  std::string safe = SafeFileName(stem + ".pdf");
  // 300 + 4 bytes are over the limit, so the stem is cut to 251 and ".pdf" stays.
  EXPECT_EQ(safe.size(), 255u);
  EXPECT_TRUE(safe.ends_with("aaa.pdf")) << safe;

  // Cut between whole characters: the two-byte "é" never splits.
  std::string accented;
  for (int i = 0; i < 200; ++i) accented += "é";
  safe = SafeFileName(accented + ".txt");
  // Not exactly 255: 251 bytes are left for the stem, 125 two-byte characters fill 250 of them,
  // and the total is 254.
  EXPECT_LE(safe.size(), 255u);
  EXPECT_TRUE(safe.ends_with("é.txt")) << safe;
  EXPECT_EQ(SafeFileName(safe), safe);

  // A stem cut down to dots loses them as any trailing dot would.
  std::string dotted = "x" + std::string(300, '.');
  // The last dot alone counts as the extension, so the cut leaves "x" and 254 dots, all of which
  // are then trimmed.
  EXPECT_EQ(SafeFileName(dotted), "x");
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
    // 9 is the length of "zem-mail-", so the search starts at the first digit.
    EXPECT_EQ(name.find_first_not_of("0123456789", 9), std::string::npos) << name;
    EXPECT_GT(name.size(), 9u);
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  EXPECT_FALSE(MakeTempFolder(dir + "/missing").ok());
}

TEST_F(TempDirTest, WrittenFilesAreOwnerOnlyEvenWhenReplaced) {
  std::string path = dir + "/file.txt";
  std::ofstream(path) << "old and longer contents";
  // The file now exists with a wider mode, which open leaves alone, so the check below shows that
  // the mode is reset.
  chmod(path.c_str(), 0644);
  // The explicit length carries the NUL through, and 9 bytes over 23 would leave a tail if the
  // file were not truncated.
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
