import { describe, expect, it } from "vitest";
import { cn } from "./utils";

describe("cn", () => {
  it.each([
    ["one class list stays as written", ["h-8 px-3"], "h-8 px-3"],
    ["missing parts are dropped", [undefined, "h-8", false, null], "h-8"],
    ["a later class overrides a conflicting one", ["h-8 rounded-md px-3", "rounded-full"], "h-8 px-3 rounded-full"],
    ["conditional parts merge too", ["size-4", true && "size-5"], "size-5"],
    ["object parts go through the merge", [{ "p-2": true, "p-4": true }], "p-4"],
    ["nothing gives an empty list", [], ""],
  ])("%s", (_, inputs, expected) => {
    expect(cn(...(inputs as Parameters<typeof cn>))).toBe(expected);
  });
});
