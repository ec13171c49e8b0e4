#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/shell.h"

namespace zem::app {

enum class MenuRole {
  Command,  // raises "menu" with the item's word
  Separator,
  CloseWindow,       // the platform's own item
  ToggleFullScreen,  // the platform's own item
  OpenWebmail,       // the web mail site in the default browser
};

struct MenuItem {
  MenuRole role = MenuRole::Command;
  std::string label;
  std::string shortcut;  // "CmdOrCtrl+N"; empty for none or the platform's own
  std::string word;      // the "menu" event's payload for commands
};

enum class MenuKind {
  Custom,
  StandardEdit,    // the platform's Edit menu with its own items
  StandardWindow,  // the platform's Window menu with its own items
};

struct Menu {
  std::string label;
  MenuKind kind = MenuKind::Custom;
  std::vector<MenuItem> items;
};

// The application menu, top level in order. It is installed only where the platform has an
// application-wide menu bar; GTK has none, and the page's own shortcuts serve there.
std::vector<Menu> AppMenu();

// Choosing an item: a command raises "menu" with its word through the shell; "Zem on the Web"
// opens `webmail_url` and raises nothing, a failure to open it included. Other roles are the
// platform's and do nothing here.
void ActivateMenuItem(const MenuItem& item, platform::Shell& shell, std::string_view webmail_url);

}  // namespace zem::app
