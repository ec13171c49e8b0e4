import { describe, expect, it } from "vitest";
import { SHORTCUT_SHEET } from "@/lib/palette/shortcut-sheet";
import { detectPlatform, keyHint, keyHints, type Platform } from "./keys";

describe("keyHint", () => {
  // Each description once, as each platform's own programs write it.
  it.each<[string, Record<Platform, string>]>([
    ["mod+k", { mac: "⌘K", windows: "Ctrl+K", linux: "Ctrl+K" }],
    ["mod+shift+e", { mac: "⇧⌘E", windows: "Ctrl+Shift+E", linux: "Ctrl+Shift+E" }],
    ["shift+mod+e", { mac: "⇧⌘E", windows: "Ctrl+Shift+E", linux: "Ctrl+Shift+E" }],
    ["mod+z", { mac: "⌘Z", windows: "Ctrl+Z", linux: "Ctrl+Z" }],
    ["mod+Enter", { mac: "⌘↵", windows: "Ctrl+Enter", linux: "Ctrl+Enter" }],
    ["meta+Enter", { mac: "⌘↵", windows: "Win+Enter", linux: "Super+Enter" }],
    ["ctrl+Enter", { mac: "⌃↵", windows: "Ctrl+Enter", linux: "Ctrl+Enter" }],
    ["mod+alt+1", { mac: "⌥⌘1", windows: "Ctrl+Alt+1", linux: "Ctrl+Alt+1" }],
    ["mod+/", { mac: "⌘/", windows: "Ctrl+/", linux: "Ctrl+/" }],
    ["mod++", { mac: "⌘+", windows: "Ctrl++", linux: "Ctrl++" }],
    ["Enter", { mac: "↵", windows: "Enter", linux: "Enter" }],
    ["Escape", { mac: "Esc", windows: "Esc", linux: "Esc" }],
    ["ArrowLeft", { mac: "←", windows: "←", linux: "←" }],
    ["c", { mac: "c", windows: "c", linux: "c" }],
    ["C", { mac: "C", windows: "C", linux: "C" }],
    ["#", { mac: "#", windows: "#", linux: "#" }],
    ["?", { mac: "?", windows: "?", linux: "?" }],
  ])("%s", (description, want) => {
    for (const platform of ["mac", "windows", "linux"] as const) {
      expect(keyHint(description, platform), platform).toBe(want[platform]);
    }
  });

  it("joins several keys of one action", () => {
    expect(keyHints(["mod+1", "mod+2"], "mac")).toBe("⌘1 · ⌘2");
    expect(keyHints(["mod+1", "mod+2"], "linux")).toBe("Ctrl+1 · Ctrl+2");
    expect(keyHints(["j", "k"], "windows")).toBe("j · k");
  });

  it("leaves no Mac symbol in the sheet of shortcuts off macOS", () => {
    const hints = SHORTCUT_SHEET.flatMap((g) => g.rows.map(([keys]) => keyHints(keys, "windows")));
    expect(hints.join(" ")).not.toMatch(/[⌘⇧↵⌃⌥]/);
    expect(hints).toContain("Ctrl+K");
    expect(hints).toContain("Ctrl+Enter");
  });
});

describe("detectPlatform", () => {
  it.each<[string, Parameters<typeof detectPlatform>[0], Platform]>([
    ["a Mac", { platform: "MacIntel" }, "mac"],
    ["an iPad", { platform: "iPad" }, "mac"],
    ["client hints on macOS", { userAgentData: { platform: "macOS" }, platform: "" }, "mac"],
    ["Windows", { platform: "Win32" }, "windows"],
    ["client hints on Windows", { userAgentData: { platform: "Windows" } }, "windows"],
    ["Linux", { platform: "Linux x86_64" }, "linux"],
    ["a user agent only", { platform: "", userAgent: "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)" }, "mac"],
    ["nothing known", undefined, "linux"],
  ])("%s", (_, nav, want) => {
    expect(detectPlatform(nav)).toBe(want);
  });
});
