import type { ShortcutMap } from "@/hooks/use-shortcuts";
import type { Command, CommandGroup } from "@/lib/commands";
import { dialogOpen } from "@/hooks/use-shortcuts";
import { requestNewEvent } from "@/calendar/new-event-request";
import type { AppStore } from "@/state/app-store";

// The commands the shell offers everywhere. The application menu's words, the global keys and the palette's
// entries all come from this one table, so the three cannot drift apart.
export interface ShellCommand {
  id: string;
  title: string;
  group: CommandGroup;
  // The word the application menu sends for it.
  menu?: string;
  // The key names `useShortcuts` binds to it in the page.
  keys?: readonly string[];
  // The key description of the palette's hint; the menu's own accelerator where the page binds no key.
  hint?: string;
  keywords?: string;
  // Reached by key and menu only: opening the palette from the palette makes no sense.
  hidden?: boolean;
  run: (app: AppStore) => void;
}

// The window has no menu bar on every platform, so the page binds the menu's accelerators itself.

export const SHELL_COMMANDS: readonly ShellCommand[] = [
  {
    id: "compose",
    title: "Compose",
    group: "Anywhere",
    menu: "compose",
    keys: ["c", "mod+n"],
    hint: "C",
    keywords: "new message write",
    run: (app) => app.compose(),
  },
  {
    id: "search",
    title: "Search mail",
    group: "Anywhere",
    menu: "search",
    keys: ["/", "mod+f"],
    hint: "/",
    keywords: "find",
    run: (app) => app.focusSearch(),
  },
  {
    id: "tab-mail",
    title: "Mail",
    group: "Go to",
    menu: "mail",
    keys: ["mod+1"],
    hint: "mod+1",
    run: (app) => app.setTab("mail"),
  },
  {
    id: "tab-calendar",
    title: "Calendar",
    group: "Go to",
    menu: "calendar",
    keys: ["mod+2"],
    hint: "mod+2",
    run: (app) => app.setTab("calendar"),
  },
  {
    id: "new-event",
    title: "New event",
    group: "Anywhere",
    menu: "new-event",
    keys: ["mod+E"],
    hint: "mod+shift+e",
    keywords: "meeting calendar create",
    run: (app) => {
      requestNewEvent();
      app.setTab("calendar");
    },
  },
  {
    id: "reload",
    title: "Reload",
    group: "Anywhere",
    menu: "reload",
    keys: ["mod+r"],
    hint: "mod+r",
    keywords: "refresh sync",
    run: (app) => app.reload(),
  },
  {
    id: "shortcuts",
    title: "Keyboard shortcuts",
    group: "Anywhere",
    menu: "shortcuts",
    keys: ["?", "mod+/"],
    hint: "?",
    keywords: "help keys",
    run: (app) => app.setShowingShortcuts(true),
  },
  {
    id: "palette",
    title: "Command palette",
    group: "Anywhere",
    menu: "palette",
    keys: ["mod+k"],
    hint: "mod+k",
    hidden: true,
    // Not over another dialog: the composer and the palette itself keep Ctrl+K.
    run: (app) => {
      if (!dialogOpen()) app.setShowingPalette(true);
    },
  },
];

// Other words are ignored.
export function runMenuWord(word: string, app: AppStore) {
  SHELL_COMMANDS.find((c) => c.menu === word)?.run(app);
}

// The store is read at the press, so a table built once stays right.
export function shellShortcuts(app: () => AppStore): ShortcutMap {
  return Object.fromEntries(SHELL_COMMANDS.flatMap((c) => (c.keys ?? []).map((key) => [key, () => c.run(app())])));
}

export function shellPaletteCommands(app: () => AppStore): Command[] {
  return SHELL_COMMANDS.filter((c) => !c.hidden).map((c) => ({
    id: c.id,
    title: c.title,
    group: c.group,
    shortcut: c.hint,
    keywords: c.keywords,
    run: () => c.run(app()),
  }));
}
