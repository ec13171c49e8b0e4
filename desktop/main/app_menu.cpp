/*
 * Builds the application menu as plain data and acts on a chosen item. AppMenu lays out the menus
 * in display order; ActivateMenuItem later switches on the chosen item's role and sends a
 * command's word out through the shell, so the work itself is done by whoever receives that event.
 */
#include "main/app_menu.h"

#include "core/common/ui_events.h"

namespace zem::app {

namespace {

MenuItem command(std::string label, std::string shortcut, std::string word) {
  return {MenuRole::Command, std::move(label), std::move(shortcut), std::move(word)};
}

MenuItem separator() {
  return {MenuRole::Separator, "", "", ""};
}

}  // namespace

// Each command word needs an entry in the page's command table and the reverse, with the shortcut
// among that word's keys; the menu test compares the two. Edit and Window list no items because
// their kinds stand for the platform's own.
std::vector<Menu> AppMenu() {
  return {
      {"File",
       MenuKind::Custom,
       {command("New Message", "CmdOrCtrl+N", "compose"),
        command("New Event", "CmdOrCtrl+Shift+E", "new-event"), separator(),
        MenuItem{MenuRole::CloseWindow, "Close Window", "", ""}}},
      {"Edit", MenuKind::StandardEdit, {}},
      {"View",
       MenuKind::Custom,
       {command("Mail", "CmdOrCtrl+1", "mail"), command("Calendar", "CmdOrCtrl+2", "calendar"),
        command("Search", "CmdOrCtrl+F", "search"),
        command("Command Palette\u2026", "CmdOrCtrl+K", "palette"), separator(),
        command("Reload", "CmdOrCtrl+R", "reload"), separator(),
        MenuItem{MenuRole::ToggleFullScreen, "Toggle Full Screen", "", ""}}},
      {"Window", MenuKind::StandardWindow, {}},
      {"Help",
       MenuKind::Custom,
       {command("Keyboard Shortcuts", "CmdOrCtrl+/", "shortcuts"),
        MenuItem{MenuRole::OpenWebmail, "Zem on the Web", "", ""}}},
  };
}

void ActivateMenuItem(const MenuItem& item, platform::Shell& shell, std::string_view webmail_url) {
  // There is no default, so a compiler that checks enum switches can point here when a role is
  // added.
  switch (item.role) {
    case MenuRole::Command:
      shell.Emit(events::kMenu, item.word);
      break;
    case MenuRole::OpenWebmail:
      // Nothing to tell the user when no browser opens.
      (void)shell.OpenURL(webmail_url);
      break;
    case MenuRole::Separator:
    case MenuRole::CloseWindow:
    case MenuRole::ToggleFullScreen:
      break;
  }
}

}  // namespace zem::app
