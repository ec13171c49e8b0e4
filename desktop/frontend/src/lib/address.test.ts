// @vitest-environment node
import { describe, expect, it } from "vitest";
import { readAddress, readAddressList, shortName } from "./address";

describe("readAddress", () => {
  it.each([
    ['"Ada Lovelace" <ada@example.com>', { name: "Ada Lovelace", email: "ada@example.com" }],
    ["Ada Lovelace <ada@example.com>", { name: "Ada Lovelace", email: "ada@example.com" }],
    ["<ada@example.com>", { name: "", email: "ada@example.com" }],
    ["ada@example.com", { name: "", email: "ada@example.com" }],
    ["  ada@example.com  ", { name: "", email: "ada@example.com" }],
    ["ada@example.com <ada@example.com>", { name: "", email: "ada@example.com" }],
    ['"" <ada@example.com>', { name: "", email: "ada@example.com" }],
    ['" <ada@example.com>', { name: '"', email: "ada@example.com" }],
    ["Team <a> <b@example.com>", { name: "Team <a>", email: "b@example.com" }],
    ["Ada < ada@example.com >", { name: "Ada", email: "ada@example.com" }],
    ["Ada <ada@example.com", { name: "", email: "Ada <ada@example.com" }],
    ["", { name: "", email: "" }],
  ])("%j", (text, address) => {
    expect(readAddress(text)).toEqual(address);
  });
});

describe("readAddressList", () => {
  it("splits at commas and semicolons outside quotes and brackets", () => {
    expect(readAddressList('"Lovelace, Ada" <ada@example.com>, bob@example.com; <carol@example.com>')).toEqual([
      { name: "Lovelace, Ada", email: "ada@example.com" },
      { name: "", email: "bob@example.com" },
      { name: "", email: "carol@example.com" },
    ]);
  });

  it("keeps separators inside angle brackets", () => {
    expect(readAddressList("Odd <a,b@example.com>")).toEqual([{ name: "Odd", email: "a,b@example.com" }]);
  });

  it("drops empty pieces and pieces without an address", () => {
    expect(readAddressList(' , ;ada@example.com,, "Nobody" <>')).toEqual([{ name: "", email: "ada@example.com" }]);
    expect(readAddressList("")).toEqual([]);
  });
});

describe("shortName", () => {
  it.each([
    ["ada@example.com", "ada"],
    ["Ada Lovelace", "Ada"],
    ["  Ada   Lovelace ", "Ada"],
    ["Ada", "Ada"],
    ["   ", "   "],
    ["", ""],
  ])("%j gives %j", (text, short) => {
    expect(shortName(text)).toBe(short);
  });
});
