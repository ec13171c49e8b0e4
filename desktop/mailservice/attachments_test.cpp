#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include <gmock/gmock.h>

#include "core/address/address.h"
#include "mailservice/file_transfer.h"
#include "mailservice/service_fixture.h"
#include "platform/shell_files.h"
#include "testsupport/test_env.h"

namespace zem::mailservice::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

class AttachmentsTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // Opening an attachment writes below the system's temporary folder. Pointing that at dir_ lets
    // the tests check exactly where a file lands.
    zem::testsupport::SetEnv(zem::testsupport::TempFolderVariable(), dir_);
  }
  void TearDown() override {
    // The variable belongs to the whole process, so leaving it set would send the files of later
    // tests into this test's folder.
    zem::testsupport::UnsetEnv(zem::testsupport::TempFolderVariable());
    ServiceTest::TearDown();
  }
  std::string write(const std::string& name, const std::string& content = "bytes") {
    std::string path = dir_ + "/" + name;
    // A name may hold a folder, as "folder.d/plain" does, and the stream does not create missing
    // folders itself.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode keeps the bytes as given on Windows too. The stream is a temporary, so the file
    // is closed and complete before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // A message in ann's INBOX carrying one attachment; its id.
  std::string messageWithAttachment(const std::string& content) {
    std::string path = write("src.bin", content);
    auto picked = svc_->files().pick({path});
    EXPECT_THAT(picked, SizeIs(1));
    drafts::Draft d;
    d.To = {address::Address{"Ann", "ann@zem.example"}};
    d.Subject = "File";
    d.Body = "attached";
    // ann is both sender and receiver, so the mail lands in the INBOX of the account that is
    // signed in. The caller must have signed her up before.
    auto sent = svc_->Send(ctx_, Outgoing{d, {picked[0].ID}});
    EXPECT_TRUE(sent.ok()) << sent.error().text();
    auto page = svc_->List(ctx_, Source{"folder", "", "INBOX"}, 0, 10);
    EXPECT_TRUE(page.ok());
    // The EXPECT checks above do not stop the helper, so a failed or empty listing must not be
    // read. It gives an empty id instead.
    return page.ok() && !page->Rows.empty() ? page->Rows[0].ID : std::string();
  }
};

TEST_F(AttachmentsTest, PickSkipsFoldersAndGuessesTypesFromTheExtension) {
  // The dot in the folder's name shows that the type comes from the last element alone:
  // "folder.d/plain" has no extension and gets the general type.
  std::filesystem::create_directories(dir_ + "/folder.d");
  const std::pair<std::string, std::string> files[] = {
      {"report.PDF", "application/pdf"},
      {"report.pdf", "application/pdf"},
      {"README", "application/octet-stream"},
      {"folder.d/plain", "application/octet-stream"},
  };
  // A folder and a path that does not exist go in first. Neither may show up in the answer, so
  // picked[i] belongs to files[i] although paths is two entries longer.
  std::vector<std::string> paths = {dir_ + "/folder.d", dir_ + "/missing.txt"};
  for (const auto& [name, type] : files) paths.push_back(write(name, "12345"));
  auto picked = svc_->files().pick(paths);
  ASSERT_THAT(picked, SizeIs(4));
  // The shape of a random UUID, version 4, in lower case: the third group starts with 4 and the
  // fourth with 8, 9, a or b.
  const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(picked[i].ContentType, files[i].second) << files[i].first;
    EXPECT_EQ(picked[i].Filename, std::filesystem::path(files[i].first).filename().string());
    EXPECT_EQ(picked[i].Size, 5);
    EXPECT_TRUE(std::regex_match(picked[i].ID, uuid)) << picked[i].ID;
  }
  // paths[2] is the first real file, after the two that are skipped. Picking it twice must give
  // two IDs, so that one file can be attached twice and each copy still be told apart.
  auto twice = svc_->files().pick({paths[2], paths[2]});
  ASSERT_THAT(twice, SizeIs(2));
  EXPECT_NE(twice[0].ID, twice[1].ID);
}

TEST_F(AttachmentsTest, DroppingRaisesOneEventWithTheFilesOnly) {
  std::filesystem::create_directories(dir_ + "/only");
  // A drop of nothing but a folder raises no event at all, rather than one with an empty list.
  svc_->files().dropped("composer-1", {dir_ + "/only"});
  EXPECT_THAT(shell_->Events(), IsEmpty());

  svc_->files().dropped("composer-1", {dir_ + "/only", write("a.txt"), write("b.png")});
  auto events = shell_->Events();
  ASSERT_THAT(events, SizeIs(1));
  EXPECT_EQ(events[0].name, "attachments:dropped");
  EXPECT_EQ(events[0].payload["target"], "composer-1");
  ASSERT_EQ(events[0].payload["files"].size(), 2u);
  EXPECT_EQ(events[0].payload["files"][0]["filename"], "a.txt");
  EXPECT_EQ(events[0].payload["files"][1]["content_type"], "image/png");
}

TEST_F(AttachmentsTest, ChooseAttachmentsAsksTheShellAndPicksTheAnswer) {
  // The file is really written, because pick leaves out paths that do not exist.
  shell_->SetOpenFilesResult(std::vector<std::string>{write("x.txt")});
  auto picked = svc_->ChooseAttachments();
  ASSERT_TRUE(picked.ok());
  ASSERT_THAT(*picked, SizeIs(1));
  auto calls = shell_->OpenFilesCalls();
  ASSERT_THAT(calls, SizeIs(1));
  EXPECT_EQ(calls[0].title, "Attach files");
  EXPECT_TRUE(calls[0].multiple && calls[0].choose_files && calls[0].create_folders);
  EXPECT_FALSE(calls[0].choose_folders || calls[0].resolve_shortcuts);

  // An empty answer from the dialog is a success with nothing picked, while an error from it must
  // come back with its own text.
  shell_->SetOpenFilesResult(std::vector<std::string>{});
  EXPECT_THAT(*svc_->ChooseAttachments(), IsEmpty());
  shell_->SetOpenFilesResult(Error::Failed("dialog broke"));
  auto failed = svc_->ChooseAttachments();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text(), "dialog broke");
}

TEST_F(AttachmentsTest, SavingWritesTheChosenPathOwnerOnlyAndCancellingWritesNothing) {
  // An empty path stands for a cancelled dialog. Nobody is signed in yet, so the success below
  // shows that the dialog comes before the session.
  shell_->SetSaveFileResult(std::string());
  auto cancelled = svc_->SaveAttachment(ctx_, "INBOX", "1", 0, "a.txt");
  ASSERT_TRUE(cancelled.ok());
  EXPECT_EQ(*cancelled, "") << "no session is needed to cancel";

  // With a path chosen the download has to start, and now the lack of a session is an error.
  shell_->SetSaveFileResult(dir_ + "/out.txt");
  auto signedOut = svc_->SaveAttachment(ctx_, "INBOX", "1", 0, "a.txt");
  ASSERT_FALSE(signedOut.ok());
  EXPECT_EQ(signedOut.error().text(), "Your session has ended. Sign in again.");

  signUp("ann");
  std::string id = messageWithAttachment("payload");
  auto saved = svc_->SaveAttachment(ctx_, "INBOX", id, 0, "a.txt");
  ASSERT_TRUE(saved.ok()) << saved.error().text();
  EXPECT_EQ(*saved, dir_ + "/out.txt");
  const auto perms = std::filesystem::status(*saved).permissions();
#ifndef _WIN32
  // Windows keeps the user-only access in the file's DACL (platform/windows/system_test.cpp).
  EXPECT_EQ(perms, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
  // On Windows this is the only check of the permissions here. The value unknown would mean that
  // they could not be read.
  EXPECT_NE(perms, std::filesystem::perms::unknown);
  EXPECT_EQ(shell_->SaveFileCalls().back().default_name, "a.txt");
}

TEST_F(AttachmentsTest, OpeningWritesOnlyTheNamesLastElementIntoAFreshFolder) {
  signUp("ann");
  std::string id = messageWithAttachment("payload");
  // Both kinds of slash separate elements, so "..\\..\\win.txt" leaves "win.txt". The last four
  // names have no usable last element and fall back to "attachment".
  const std::pair<std::string, std::string> names[] = {
      {"../../evil.txt", "evil.txt"},
      {"..\\..\\win.txt", "win.txt"},
      {"dir/sub/", "attachment"},
      {"..", "attachment"},
      {".", "attachment"},
      {"", "attachment"},
  };
  // A set holds equal folders once, so it reaches the number of names only if no opening reused a
  // folder.
  std::set<std::string> folders;
  for (const auto& [name, want] : names) {
    Status s = svc_->OpenAttachment(ctx_, "INBOX", id, 0, name);
    ASSERT_TRUE(s.ok()) << s.error().text();
    std::filesystem::path opened = shell_->OpenedURLs().back();
    EXPECT_EQ(opened.filename(), want) << name;
    // The file must sit exactly one folder below dir_, which fails if any ".." of the name took
    // effect.
    EXPECT_EQ(opened.parent_path().parent_path(), std::filesystem::path(dir_)) << name;
    EXPECT_TRUE(opened.parent_path().filename().string().starts_with("zem-mail-"));
    std::ifstream in(opened);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "payload");
    folders.insert(opened.parent_path());
  }
  EXPECT_EQ(folders.size(), std::size(names)) << "every opening gets its own folder";
  // Taken literally from a folder inside dir_, "../../evil.txt" would climb twice and land beside
  // dir_, which is the place looked at here.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir_).parent_path() / "evil.txt"));
}

TEST_F(AttachmentsTest, OnlyWebMailAndPhoneLinksOpen) {
  for (std::string url :
       {"http://x.example", "https://x.example/a?b", "mailto:ann@x.example", "tel:+4712345"}) {
    EXPECT_TRUE(svc_->OpenURL(url).ok()) << url;
  }
  for (std::string url :
       {"ftp://x.example", "file:///etc/passwd", "HTTPS://x.example", "x.example", "javascript:1"}) {
    Status s = svc_->OpenURL(url);
    ASSERT_FALSE(s.ok()) << url;
    EXPECT_EQ(s.error().text(), "Only web, mail and phone links open from here.");
  }
  // The list holds the four accepted links in order and nothing more, so none of the refused ones
  // reached the shell.
  EXPECT_THAT(shell_->OpenedURLs(), ElementsAre("http://x.example", "https://x.example/a?b",
                                                "mailto:ann@x.example", "tel:+4712345"));
}

TEST_F(AttachmentsTest, MailLinksReachTheSystemWithoutFieldsBeyondTheComposeOnes) {
  ASSERT_TRUE(svc_->OpenURL("mailto:x@y.example?subject=Hi&attach=/etc/passwd&body=B").ok());
  // The same field in a web address stays, since only mailto links are reduced to the compose
  // fields.
  ASSERT_TRUE(svc_->OpenURL("https://x.example/?attach=kept").ok());
  EXPECT_THAT(shell_->OpenedURLs(),
              ElementsAre("mailto:x@y.example?subject=Hi&body=B", "https://x.example/?attach=kept"));
}

TEST_F(AttachmentsTest, AHostileAttachmentNameIsShownAsTheFileThatOpens) {
  signUp("ann");
  // Names a file on this system can carry; the NUL of the others is in the name table's test.
  for (std::string name : {"\u202efdp.exe", "evil.sh\x01.pdf", "CON.txt"}) {
    // The first name starts with U+202E, which shows the text after it from right to left, so
    // "fdp.exe" reads as "exe.pdf". The second hides a control character between two extensions,
    // and CON is a device name on Windows even with an extension.
    std::string path = write(name, "payload");
    auto picked = svc_->files().pick({path});
    ASSERT_THAT(picked, SizeIs(1));
    drafts::Draft d;
    d.To = {address::Address{"Ann", "ann@zem.example"}};
    d.Subject = "Hostile name";
    d.Body = "attached";
    auto sent = svc_->Send(ctx_, Outgoing{d, {picked[0].ID}});
    ASSERT_TRUE(sent.ok()) << sent.error().text();
    // Messages of earlier rounds stay in the INBOX, so reading the first row relies on the newest
    // message being listed first.
    auto page = svc_->List(ctx_, Source{"folder", "", "INBOX"}, 0, 10);
    ASSERT_TRUE(page.ok() && !page->Rows.empty());
    auto message = svc_->Message(ctx_, "INBOX", page->Rows[0].ID);
    ASSERT_TRUE(message.ok()) << message.error().text();
    ASSERT_THAT(message->Attachments, SizeIs(1));
    const std::string shown = message->Attachments[0].Filename;
    EXPECT_EQ(shown, platform::SafeFileName(name));
    EXPECT_NE(shown, name) << "the hostile name reaches the interface unchanged";

    // The shown name goes back in as the interface would send it. It has to pass the cleaning a
    // second time unchanged, or the file that opens would bear another name than the one on
    // screen.
    ASSERT_TRUE(svc_->OpenAttachment(ctx_, "INBOX", page->Rows[0].ID, 0, shown).ok());
    EXPECT_EQ(std::filesystem::path(shell_->OpenedURLs().back()).filename(), shown) << name;
  }
}

}  // namespace
}  // namespace zem::mailservice::testing
