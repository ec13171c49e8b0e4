/*
 * Checks the two window event handlers against a real mail service whose shell and badge only
 * record what they are asked to do. Each test builds the service in SetUp over a temporary folder,
 * calls a handler, then reads the recorded events or badge calls. The fakes are shared with the
 * service, so the test sees what the service did through its own pointers.
 */
#include "main/window_events.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>

#include "core/common/ui_events.h"
#include "notify/dock_badge.h"
#include "platform/fake/fake_badge.h"
#include "platform/fake/fake_shell.h"

namespace zem::app {
namespace {

using ::testing::ElementsAre;

// A service over a data folder of the test's own, with a recording shell and badge.
class WindowEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X's, so the template has to be a writable array.
    char tmpl[] = "/tmp/zem-window-events-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    setenv("ZEM_MAIL_DATA_DIR", (dir_ + "/data").c_str(), 1);
    mailservice::Platform p;
    p.shell = shell_;
    p.badge = badge_;
    auto svc = mailservice::NewMailService(std::move(p));
    ASSERT_TRUE(svc.ok()) << svc.error().message;
    svc_ = std::move(*svc);
  }
  void TearDown() override {
    // The service goes first, so that it no longer exists when its data folder is removed.
    svc_.reset();
    unsetenv("ZEM_MAIL_DATA_DIR");
    std::filesystem::remove_all(dir_);
  }

  std::string file(const std::string& name) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path) << "content of " << name;
    return path;
  }
  std::string folder(const std::string& name) {
    std::string path = dir_ + "/" + name;
    std::filesystem::create_directory(path);
    return path;
  }
  // Nothing is percent-encoded: "b b.png" goes in with a raw space and has to come out under the
  // same name.
  static std::string uri(const std::string& path) { return "file://" + path; }

  std::string dir_;
  std::shared_ptr<platform::FakeShell> shell_ = std::make_shared<platform::FakeShell>();
  std::shared_ptr<platform::FakeBadge> badge_ = std::make_shared<platform::FakeBadge>();
  std::unique_ptr<mailservice::MailService> svc_;
};

TEST_F(WindowEventsTest, DropsReachTheDropOperation) {
  struct Case {
    const char* name;
    std::string target;
    std::vector<std::string> uris;
    std::vector<std::string> names;  // of the files in the one event; none: no event
  };
  // Calls to file() and folder() create their entries while this table is built, so "gone.txt" is
  // spelled out by hand to stay missing.
  const std::vector<Case> cases = {
      {"two files and a folder",
       "composer-1",
       {uri(file("a.txt")), uri(folder("photos")), uri(file("b b.png"))},
       {"a.txt", "b b.png"}},
      {"a folder alone", "composer-1", {uri(folder("only"))}, {}},
      {"no drop target", "", {uri(file("c.txt"))}, {}},
      {"a web address", "composer-1", {"https://example.com/d.txt"}, {}},
      {"a missing file", "composer-1", {uri(dir_ + "/gone.txt")}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The shell keeps its events from one case to the next, so each case is measured against the
    // count before its own drop.
    size_t before = shell_->Events().size();
    OnFilesDropped(*svc_, c.target, c.uris);
    auto events = shell_->Events();
    if (c.names.empty()) {
      EXPECT_EQ(events.size(), before);
      continue;
    }
    ASSERT_EQ(events.size(), before + 1);
    const auto& e = events.back();
    EXPECT_EQ(e.name, events::kAttachmentsDropped);
    EXPECT_EQ(e.payload.value("target", ""), c.target);
    std::vector<std::string> names;
    for (const auto& f : e.payload.at("files")) names.push_back(f.value("filename", ""));
    // Order counts too: the first case sends three URIs and expects "a.txt" then "b b.png", with
    // the folder between them left out.
    EXPECT_EQ(names, c.names);
  }
}

TEST_F(WindowEventsTest, FocusClearsTheBadge) {
  svc_->dockBadge().add(3);
  OnWindowFocused(*svc_);
  EXPECT_EQ(svc_->dockBadge().unseen(), 0);
  EXPECT_THAT(badge_->Calls(), ElementsAre("set:3", "remove"));
  // Nothing more to clear: the launcher is left alone.
  OnWindowFocused(*svc_);
  EXPECT_THAT(badge_->Calls(), ElementsAre("set:3", "remove"));
}

}  // namespace
}  // namespace zem::app
