#include "main/app_menu.h"

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "platform/fake/fake_shell.h"

namespace zem::app {
namespace {

using ::testing::Contains;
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

// The keys the page binds to each menu word, as its command table lists them (written by the interface's
// shell-commands.test.ts).
std::map<std::string, std::vector<std::string>> pageKeys() {
  std::ifstream in(ZEM_MENU_KEYS);
  std::stringstream text;
  text << in.rdbuf();
  auto json = nlohmann::json::parse(text.str(), nullptr, false);
  if (!json.is_object()) return {};
  return json.get<std::map<std::string, std::vector<std::string>>>();
}

// The page's name for the press of an accelerator: the modifier, "shift+" only before a named key (a
// letter says Shift by its case), then the key as the browser reports it. The page ignores presses with
// Alt, so no name is given for those.
std::string pageKeyName(std::string_view accelerator) {
  bool mod = false, shift = false;
  size_t plus;
  while ((plus = accelerator.find('+')) != std::string_view::npos && plus + 1 < accelerator.size()) {
    std::string_view part = accelerator.substr(0, plus);
    if (part == "CmdOrCtrl") mod = true;
    if (part == "Shift") shift = true;
    if (part == "Alt") return "";
    accelerator.remove_prefix(plus + 1);
  }
  std::string key(accelerator);
  if (key.size() == 1) {
    key[0] = static_cast<char>(shift ? std::toupper(key[0]) : std::tolower(key[0]));
  } else if (shift) {
    key = "shift+" + key;
  }
  return (mod ? "mod+" : "") + key;
}

// The window has no menu bar on every platform, so the page binds the menu's accelerators itself: each one
// must reach the same command there.
TEST(AppMenuTest, EveryAcceleratorIsAKeyThePageBindsToTheSameWord) {
  const auto keys = pageKeys();
  ASSERT_FALSE(keys.empty()) << ZEM_MENU_KEYS;
  std::set<std::string> words;
  for (const auto& menu : AppMenu()) {
    for (const auto& item : menu.items) {
      if (item.role != MenuRole::Command) continue;
      words.insert(item.word);
      auto bound = keys.find(item.word);
      ASSERT_NE(bound, keys.end()) << item.word << " is no command of the page";
      if (!item.shortcut.empty()) {
        EXPECT_THAT(bound->second, Contains(pageKeyName(item.shortcut))) << item.label;
      }
    }
  }
  std::set<std::string> pageWords;
  for (const auto& [word, _] : keys) pageWords.insert(word);
  EXPECT_EQ(pageWords, words) << "the page answers a menu word the menu does not send";
}

}  // namespace
}  // namespace zem::app
