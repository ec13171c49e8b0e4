#include "main/app_menu.h"

#include <gmock/gmock.h>

#include "platform/fake/fake_shell.h"

namespace zem::app {
namespace {

using ::testing::ElementsAre;

// One row per menu entry, in order: "Menu/Label shortcut -> word", or the role's name.
std::vector<std::string> describe(const std::vector<Menu>& menus) {
  std::vector<std::string> rows;
  for (const auto& m : menus) {
    if (m.kind == MenuKind::StandardEdit) rows.push_back(m.label + ": standard edit");
    if (m.kind == MenuKind::StandardWindow) rows.push_back(m.label + ": standard window");
    for (const auto& i : m.items) {
      switch (i.role) {
        case MenuRole::Command:
          rows.push_back(m.label + "/" + i.label + " " + i.shortcut + " -> " + i.word);
          break;
        case MenuRole::Separator:
          rows.push_back(m.label + "/---");
          break;
        case MenuRole::CloseWindow:
          rows.push_back(m.label + "/close window");
          break;
        case MenuRole::ToggleFullScreen:
          rows.push_back(m.label + "/full screen");
          break;
        case MenuRole::OpenWebmail:
          rows.push_back(m.label + "/" + i.label + " " + i.shortcut + "-> web mail");
          break;
      }
    }
  }
  return rows;
}

TEST(AppMenuTest, TheMenuInOrder) {
  EXPECT_THAT(
      describe(AppMenu()),
      ElementsAre("File/New Message CmdOrCtrl+N -> compose", "File/New Event CmdOrCtrl+Shift+E -> new-event",
                  "File/---", "File/close window", "Edit: standard edit", "View/Mail CmdOrCtrl+1 -> mail",
                  "View/Calendar CmdOrCtrl+2 -> calendar", "View/Search CmdOrCtrl+F -> search",
                  "View/Command Palette\u2026 CmdOrCtrl+K -> palette", "View/---",
                  "View/Reload CmdOrCtrl+R -> reload", "View/---", "View/full screen",
                  "Window: standard window", "Help/Keyboard Shortcuts CmdOrCtrl+/ -> shortcuts",
                  "Help/Zem on the Web -> web mail"));
}

TEST(AppMenuTest, ChoosingAnItem) {
  struct Case {
    MenuRole role;
    std::string word;
    Status open_result;
    std::vector<std::string> raised;  // payloads of "menu"
    std::vector<std::string> opened;
  };
  const std::string site = "https://mail.example";
  const Case cases[] = {
      {MenuRole::Command, "calendar", {}, {"calendar"}, {}},
      {MenuRole::Command, "new-event", {}, {"new-event"}, {}},
      {MenuRole::OpenWebmail, "", {}, {}, {site}},
      {MenuRole::OpenWebmail, "", Error::Failed("no browser"), {}, {site}},
      {MenuRole::Separator, "", {}, {}, {}},
      {MenuRole::CloseWindow, "", {}, {}, {}},
      {MenuRole::ToggleFullScreen, "", {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.role));
    platform::FakeShell shell;
    shell.SetOpenURLResult(c.open_result);
    ActivateMenuItem(MenuItem{c.role, "x", "", c.word}, shell, site);
    std::vector<std::string> raised;
    for (const auto& e : shell.Events()) {
      EXPECT_EQ(e.name, "menu");
      raised.push_back(e.payload.get<std::string>());
    }
    EXPECT_EQ(raised, c.raised);
    EXPECT_EQ(shell.OpenedURLs(), c.opened);
  }
}

}  // namespace
}  // namespace zem::app
