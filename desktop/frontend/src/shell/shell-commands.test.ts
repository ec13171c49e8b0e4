import { afterEach, describe, expect, it } from "vitest";
import { newEventRequest, takeNewEventRequest } from "@/calendar/new-event-request";
import { createAppStore } from "@/state/app-store";
import { runMenuWord, SHELL_COMMANDS, shellPaletteCommands, shellShortcuts } from "./shell-commands";

afterEach(() => {
  document.body.innerHTML = "";
});

// Each case starts on the Search tab, so a word that switches tabs shows it.
function onSearchTab() {
  const { store } = createAppStore();
  store.getState().focusSearch();
  return store;
}

describe("menu words", () => {
  it.each([
    ["compose", { tab: "search", composing: expect.objectContaining({ key: 1 }) }],
    ["new-event", { tab: "calendar" }],
    ["mail", { tab: "mail" }],
    ["calendar", { tab: "calendar" }],
    ["search", { tab: "search", searchFocus: 2 }],
    ["reload", { changeCount: 1 }],
  ])("%s", (word, expected) => {
    const store = onSearchTab();
    runMenuWord(word, store.getState());
    expect(store.getState()).toMatchObject(expected);
  });

  it("ignores other words", () => {
    const store = onSearchTab();
    const before = store.getState();
    for (const word of ["", "Compose", "unknown-word"]) runMenuWord(word, store.getState());
    expect(store.getState()).toBe(before);
  });

  it("names each command, menu word and key once", () => {
    const ids = SHELL_COMMANDS.map((c) => c.id);
    const words = SHELL_COMMANDS.flatMap((c) => (c.menu ? [c.menu] : []));
    const keys = SHELL_COMMANDS.flatMap((c) => c.keys ?? []);
    for (const names of [ids, words, keys]) expect(new Set(names).size).toBe(names.length);
  });
});

describe("the window's menu", () => {
  // The native menu's accelerators are checked against this file (desktop/main/app_menu_test.cpp), so a key
  // changed here must be changed there too. Refresh it with `npx vitest run -u`.
  it("lists the keys the page binds for each menu word", async () => {
    const keys = Object.fromEntries(SHELL_COMMANDS.flatMap((c) => (c.menu ? [[c.menu, c.keys ?? []] as const] : [])));
    await expect(`${JSON.stringify(keys, null, 2)}\n`).toMatchFileSnapshot("./menu-keys.json");
  });
});

describe("new event", () => {
  it.each([
    ["the menu word", (store: ReturnType<typeof onSearchTab>) => runMenuWord("new-event", store.getState())],
    [
      "the key",
      (store: ReturnType<typeof onSearchTab>) => shellShortcuts(store.getState)["mod+E"]!(new KeyboardEvent("keydown")),
    ],
    [
      "the palette",
      (store: ReturnType<typeof onSearchTab>) =>
        shellPaletteCommands(store.getState)
          .find((c) => c.id === "new-event")!
          .run(),
    ],
  ])("%s shows the Calendar tab with the editor asked for", (_, run) => {
    newEventRequest.setState({ pending: false });
    const store = onSearchTab();
    run(store);
    expect(store.getState().tab).toBe("calendar");
    expect(takeNewEventRequest()).toBe(true);
    expect(takeNewEventRequest()).toBe(false);
  });
});

describe("menu words for the overlays", () => {
  it.each([
    ["palette", { showingPalette: true, showingShortcuts: false }],
    ["shortcuts", { showingPalette: false, showingShortcuts: true }],
  ])("%s", (word, expected) => {
    const store = onSearchTab();
    runMenuWord(word, store.getState());
    expect(store.getState()).toMatchObject(expected);
  });
});

// The page's own accelerators, since the window has no menu bar to send the words.
describe("keys", () => {
  it.each([
    ["c", { composing: expect.objectContaining({ key: 1 }) }],
    ["mod+n", { composing: expect.objectContaining({ key: 1 }) }],
    ["/", { tab: "search", searchFocus: 2 }],
    ["mod+f", { tab: "search", searchFocus: 2 }],
    ["mod+1", { tab: "mail" }],
    ["mod+2", { tab: "calendar" }],
    ["mod+E", { tab: "calendar" }],
    ["mod+r", { changeCount: 1 }],
  ])("%s", (key, expected) => {
    const store = onSearchTab();
    shellShortcuts(store.getState)[key]!(new KeyboardEvent("keydown"));
    expect(store.getState()).toMatchObject(expected);
  });

  it.each(["?", "mod+/"])("%s opens the sheet of shortcuts", (key) => {
    const store = onSearchTab();
    shellShortcuts(store.getState)[key]!(new KeyboardEvent("keydown"));
    expect(store.getState().showingShortcuts).toBe(true);
  });

  it("mod+k opens the palette, but not over a dialog such as the composer", () => {
    const store = onSearchTab();
    const keys = shellShortcuts(store.getState);
    const dialog = document.createElement("div");
    dialog.setAttribute("role", "dialog");
    document.body.append(dialog);
    keys["mod+k"]!(new KeyboardEvent("keydown"));
    expect(store.getState().showingPalette).toBe(false);

    dialog.remove();
    keys["mod+k"]!(new KeyboardEvent("keydown"));
    expect(store.getState().showingPalette).toBe(true);
  });

  // Only an open dialog holds the palette back: one fading out after a palette command ran is marked closed,
  // and menus and list boxes are not dialogs.
  it.each([
    ['<div role="dialog"></div>', false],
    ['<div role="alertdialog"></div>', false],
    ['<div role="dialog" data-closed=""></div>', true],
    ['<div role="dialog" data-closed=""><div role="listbox"></div></div>', true],
    ['<div role="menu"></div>', true],
    ['<ul role="listbox"></ul>', true],
  ])("mod+k over %s opens the palette: %s", (html, opens) => {
    const store = onSearchTab();
    document.body.innerHTML = html;
    shellShortcuts(store.getState)["mod+k"]!(new KeyboardEvent("keydown"));
    expect(store.getState().showingPalette).toBe(opens);
  });
});

describe("palette entries", () => {
  it("lists every command but the palette's own, each running its action", () => {
    const store = onSearchTab();
    const commands = shellPaletteCommands(store.getState);
    expect(commands.map((c) => c.id)).toEqual([
      "compose",
      "search",
      "tab-mail",
      "tab-calendar",
      "new-event",
      "reload",
      "shortcuts",
    ]);
    commands.find((c) => c.id === "tab-calendar")!.run();
    expect(store.getState().tab).toBe("calendar");
  });
});
