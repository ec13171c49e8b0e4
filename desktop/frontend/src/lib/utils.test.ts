// @vitest-environment node
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { cn, FONT_SIZES } from "./utils";

describe("cn", () => {
  it.each([
    ["one class list stays as written", ["h-8 px-3"], "h-8 px-3"],
    ["missing parts are dropped", [undefined, "h-8", false, null], "h-8"],
    ["a later class overrides a conflicting one", ["h-8 rounded-md px-3", "rounded-full"], "h-8 px-3 rounded-full"],
    ["conditional parts merge too", ["size-4", true && "size-5"], "size-5"],
    ["object parts go through the merge", [{ "p-2": true, "p-4": true }], "p-4"],
    ["nothing gives an empty list", [], ""],
    ["a named font size stays beside a colour", ["text-small text-muted-text", "text-now"], "text-small text-now"],
    ["a named font size replaces another size", ["text-[12px] text-now", "text-body"], "text-now text-body"],
  ])("%s", (_, inputs, expected) => {
    expect(cn(...(inputs as Parameters<typeof cn>))).toBe(expected);
  });
});

describe("font sizes", () => {
  it("are the sizes the theme declares", () => {
    const css = readFileSync(new URL("../app/globals.css", import.meta.url), "utf8");
    const declared = [...css.matchAll(/^\s*--text-([a-z0-9-]+):/gm)].map((m) => m[1]);
    expect([...FONT_SIZES].sort()).toEqual(declared.sort());
  });
});
