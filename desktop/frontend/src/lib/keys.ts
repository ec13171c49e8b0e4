// Key hints as each platform's own programs write them: "⇧⌘E" on macOS, "Ctrl+Shift+E" on Windows and Linux.
// Every hint on screen comes from a key description through `keyHint`, so no hint is written twice.

export type Platform = "mac" | "windows" | "linux";

interface NavigatorLike {
  platform?: string;
  userAgent?: string;
  userAgentData?: { platform?: string };
}

export function detectPlatform(nav: NavigatorLike | undefined): Platform {
  const name = `${nav?.userAgentData?.platform ?? ""} ${nav?.platform ?? ""}`.toLowerCase();
  if (/mac|iphone|ipad/.test(name)) return "mac";
  if (name.includes("win")) return "windows";
  if (name.trim() === "" && /Macintosh/.test(nav?.userAgent ?? "")) return "mac";
  if (name.trim() === "" && /Windows/.test(nav?.userAgent ?? "")) return "windows";
  return "linux";
}

export function currentPlatform(): Platform {
  return detectPlatform(typeof navigator === "undefined" ? undefined : (navigator as NavigatorLike));
}

// A key description joins modifiers and one key with "+": "mod+k", "mod+shift+e", "mod+Enter", "?".
// "mod" is the platform's command modifier: Cmd on macOS, Ctrl elsewhere. Keys are named as the
// browser names them ("Enter", "Escape", "ArrowLeft", "k", "/").
type Modifier = "ctrl" | "alt" | "shift" | "meta";

const MAC_SYMBOLS: Record<Modifier, string> = { ctrl: "⌃", alt: "⌥", shift: "⇧", meta: "⌘" };
const PC_WORDS: Record<Platform, Record<Modifier, string>> = {
  mac: { ctrl: "Ctrl", alt: "Option", shift: "Shift", meta: "Cmd" },
  windows: { ctrl: "Ctrl", alt: "Alt", shift: "Shift", meta: "Win" },
  linux: { ctrl: "Ctrl", alt: "Alt", shift: "Shift", meta: "Super" },
};
// The order each platform's menus list modifiers in.
const ORDER: readonly Modifier[] = ["ctrl", "alt", "shift", "meta"];

const KEY_NAMES: Record<string, { mac: string; pc: string }> = {
  enter: { mac: "↵", pc: "Enter" },
  escape: { mac: "Esc", pc: "Esc" },
  esc: { mac: "Esc", pc: "Esc" },
  arrowleft: { mac: "←", pc: "←" },
  arrowright: { mac: "→", pc: "→" },
  arrowup: { mac: "↑", pc: "↑" },
  arrowdown: { mac: "↓", pc: "↓" },
  delete: { mac: "⌦", pc: "Del" },
  backspace: { mac: "⌫", pc: "Backspace" },
};

function parse(description: string, platform: Platform): { held: Modifier[]; key: string } {
  // The last part is the key; "mod++" names the plus key itself.
  const parts = description.split("+");
  let key = parts.pop() ?? "";
  if (key === "" && parts.at(-1) === "") {
    parts.pop();
    key = "+";
  }
  const named = new Set(parts.map((p) => p.toLowerCase()));
  if (named.has("mod")) named.add(platform === "mac" ? "meta" : "ctrl");
  return { held: ORDER.filter((m) => named.has(m)), key };
}

export function keyHint(description: string, platform: Platform = currentPlatform()): string {
  const { held, key } = parse(description, platform);
  const mac = platform === "mac";
  const named = KEY_NAMES[key.toLowerCase()];
  // A letter with a modifier is written as on the key cap; alone it stays as the description writes it.
  const face = named ? (mac ? named.mac : named.pc) : held.length > 0 ? key.toUpperCase() : key;
  if (mac) return held.map((m) => MAC_SYMBOLS[m]).join("") + face;
  return [...held.map((m) => PC_WORDS[platform][m]), face].join("+");
}

// Several keys for one action, as "j · k".
export function keyHints(descriptions: readonly string[], platform: Platform = currentPlatform()): string {
  return descriptions.map((d) => keyHint(d, platform)).join(" · ");
}

// Whether the platform's command modifier is held: Cmd on macOS, Ctrl elsewhere.
export function commandKeyHeld(e: { ctrlKey: boolean; metaKey: boolean }, platform: Platform): boolean {
  return platform === "mac" ? e.metaKey : e.ctrlKey;
}
