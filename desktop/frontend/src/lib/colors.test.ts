import { describe, expect, it } from "vitest";
import { AVATAR_COLORS, avatarColors, fnv1a32, resolveColor } from "./colors";

describe("resolveColor", () => {
  it.each([
    ["blue", "#2563EB"],
    ["slate", "#475569"],
    ["#a1B2c3", "#a1B2c3"],
    ["#ABC", undefined],
    ["#a1b2c3d4", undefined],
    ["Blue", undefined],
    ["red", undefined],
    ["", undefined],
    [undefined, undefined],
  ])("%j → %j", (value, color) => {
    expect(resolveColor(value)).toBe(color);
  });
});

describe("avatar colours", () => {
  it("hashes UTF-8 bytes with 32-bit FNV-1a", () => {
    expect(fnv1a32("")).toBe(0x811c9dc5);
    expect(fnv1a32("a")).toBe(0xe40c292c);
    expect(fnv1a32("foobar")).toBe(0xbf9cf968);
    // "é" is two bytes in UTF-8, not one UTF-16 unit.
    expect(fnv1a32("é")).not.toBe(fnv1a32("\u00e9".normalize("NFD")));
    expect(fnv1a32("é")).toBe(0x1e9de8c1);
  });

  it("picks the pair by the lower-cased address", () => {
    expect(avatarColors("Ada@Example.com")).toBe(avatarColors("ada@example.com"));
    // FNV-1a of "a" is 0xe40c292c, which leaves 5 over 7.
    expect(avatarColors("a")).toBe(AVATAR_COLORS[5]);
  });
});
