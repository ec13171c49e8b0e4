import { describe, expect, it } from "vitest";
import { pickSearch, type SearchItem, searchItems, stepSearchHighlight } from "./items";

const ADA = { name: "Ada", email: "ada@example.com" };
const BOB = { name: "", email: "bob@example.com" };

describe("searchItems", () => {
  it("with text: the text, then the suggested people with their operator", () => {
    expect(
      searchItems({ text: "to:a", suggestions: [ADA], operator: "to", topContacts: [BOB], recent: ["x"] }),
    ).toEqual([
      { kind: "query", text: "to:a" },
      { kind: "person", contact: ADA, operator: "to" },
    ]);
  });

  it("without text: the top contacts, then the recent searches", () => {
    expect(searchItems({ text: "", suggestions: [ADA], operator: "", topContacts: [BOB], recent: ["x", "y"] })).toEqual(
      [
        { kind: "contact", contact: BOB },
        { kind: "recent", text: "x" },
        { kind: "recent", text: "y" },
      ],
    );
  });
});

describe("pickSearch", () => {
  it.each<[string, SearchItem, string, ReturnType<typeof pickSearch>]>([
    ["the query item submits its text", { kind: "query", text: "budget" }, "budget", { submit: "budget" }],
    ["a recent search submits itself, not the text", { kind: "recent", text: "old" }, "", { submit: "old" }],
    [
      "a top contact searches from its address",
      { kind: "contact", contact: ADA },
      "",
      { submit: "from:ada@example.com" },
    ],
    [
      "a suggested person is completed with its operator",
      { kind: "person", contact: BOB, operator: "to" },
      "to:bo",
      { complete: { text: "to:bo", operator: "to", address: "bob@example.com" } },
    ],
    [
      "a suggested person without an operator is completed as from",
      { kind: "person", contact: BOB, operator: "" },
      "bo",
      { complete: { text: "bo", operator: "from", address: "bob@example.com" } },
    ],
  ])("%s", (_, item, text, expected) => {
    expect(pickSearch(item, text)).toEqual(expected);
  });
});

describe("stepSearchHighlight", () => {
  it.each([
    [-1, 2, 1, 0],
    [1, 2, 1, 1],
    [0, 2, -1, -1],
    [-1, 2, -1, -1],
    [-1, 0, 1, -1],
  ] as const)("from %i of %i by %i gives %i", (index, count, step, expected) => {
    expect(stepSearchHighlight(index, count, step)).toBe(expected);
  });
});
