import { describe, expect, it } from "vitest";
import { createAppStore } from "./app-store";
import { runMenuWord, SHELL_COMMANDS } from "./shell-commands";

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
