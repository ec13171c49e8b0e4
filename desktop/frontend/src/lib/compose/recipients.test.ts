import { describe, expect, it } from "vitest";
import type { Address } from "@/lib/bridge/types";
import {
  addAddress,
  committedAddress,
  finishedAddress,
  freshSuggestions,
  recipientsLine,
  removeAddress,
  suggestionQuery,
} from "./recipients";

const ann = { name: "Ann Lee", email: "ann@example.com" };
const bob = { name: "", email: "bob@example.com" };
const cara = { name: "Cara Diaz", email: "cara@example.com" };

describe("the suggestion query", () => {
  it.each([
    [" ann, ", "ann"],
    [",,", ""],
    ["ann lee", "ann lee"],
    ["ann;", "ann;"],
  ])("%j asks for %j", (text, query) => {
    expect(suggestionQuery(text)).toBe(query);
  });

  it("drops contacts already chosen, whatever their case", () => {
    expect(freshSuggestions([ann, bob], [{ name: "", email: "ANN@example.com" }])).toEqual([bob]);
    expect(freshSuggestions(null, [])).toEqual([]);
  });
});

describe("adding and removing", () => {
  it("ignores an address already chosen in another case", () => {
    expect(addAddress([ann], { name: "", email: "Ann@Example.com" })).toEqual([ann]);
    expect(addAddress([ann], bob)).toEqual([ann, bob]);
  });

  it("removes every entry with the address", () => {
    const list: Address[] = [ann, bob, { name: "Again", email: "ann@example.com" }];
    expect(removeAddress(list, "ann@example.com")).toEqual([bob]);
  });
});

describe("committing typed text", () => {
  it.each([
    { text: "  ", suggestions: [cara], added: null },
    { text: "bob@example.com", suggestions: [cara], added: bob },
    { text: " ;bob@example.com, ", suggestions: [], added: bob },
    { text: "Ann Lee <ann@example.com>", suggestions: [], added: ann },
    { text: "cara", suggestions: [cara, ann], added: cara },
    { text: "cara", suggestions: [], added: null },
  ])("$text with $suggestions.length suggestions", ({ text, suggestions, added }) => {
    expect(committedAddress(text, suggestions)).toEqual(added);
  });
});

describe("an address finished while typing", () => {
  it.each([
    { text: "bob@example.com,", added: bob },
    { text: "bob@example.com;", added: bob },
    { text: "bob@example.com ", added: bob },
    { text: "Ann Lee <ann@example.com> ", added: ann },
    { text: "Ann ", added: null },
    { text: "ann,", added: null },
    { text: "bob@example.com", added: null },
  ])("$text", ({ text, added }) => {
    expect(finishedAddress(text)).toEqual(added);
  });
});

describe("the inline reply's recipients line", () => {
  const dan = { name: "Dan", email: "dan@example.com" };
  it.each([
    { to: [], cc: [], line: "" },
    { to: [ann], cc: [], line: "Ann" },
    { to: [bob], cc: [], line: "bob@example.com" },
    { to: [ann], cc: [bob], line: "Ann & bob@example.com" },
    { to: [ann, bob], cc: [cara], line: "Ann, bob@example.com & 1 more" },
    { to: [ann], cc: [bob, cara, dan], line: "Ann, bob@example.com & 2 more" },
  ])("$line", ({ to, cc, line }) => {
    expect(recipientsLine({ to, cc })).toBe(line);
  });
});
