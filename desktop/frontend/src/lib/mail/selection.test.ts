// @vitest-environment node
import { describe, expect, it } from "vitest";
import { currentConversation, selectionAfterRemoval, stepSelection } from "./selection";
import { conversation, row } from "./testing";

const list = ["a", "b", "c"].map((id) => conversation(id, [row(id)]));

describe("currentConversation", () => {
  it.each([
    [list, "b", "b"],
    [list, null, "a"],
    [list, "gone", "a"],
    [[], "a", undefined],
    [[], null, undefined],
  ])("in %# the current one is %j", (conversations, selected, current) => {
    expect(currentConversation(conversations, selected)?.id).toBe(current);
  });
});

describe("stepSelection", () => {
  it.each([
    ["a", 1, "b"],
    ["b", 1, "c"],
    ["c", 1, "c"],
    ["c", -1, "b"],
    ["a", -1, "a"],
    [null, 1, "b"],
    ["gone", -1, "a"],
  ] as const)("from %j by %d selects %j", (selected, step, next) => {
    expect(stepSelection(list, selected, step)).toBe(next);
  });

  it("selects nothing without rows", () => {
    expect(stepSelection([], "a", 1)).toBeNull();
  });
});

describe("selectionAfterRemoval", () => {
  const only = [conversation("a", [row("a")])];
  it.each([
    ["the current middle row hands on to the next", list, "b", "b", "c"],
    ["the current first row hands on to the next", list, "a", "a", "b"],
    ["the current last row hands back to the one before", list, "c", "c", "b"],
    ["the only row leaves none", only, "a", "a", null],
    ["an implicit current first row hands on too", list, null, "a", "b"],
    ["another row leaves the selection alone", list, "b", "c", "b"],
    ["another row leaves no selection alone", list, null, "c", null],
  ])("%s", (_, conversations, selected, removed, next) => {
    expect(selectionAfterRemoval(conversations, selected, removed)).toBe(next);
  });
});
