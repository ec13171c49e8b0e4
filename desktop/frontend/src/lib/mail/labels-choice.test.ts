// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { MailLabel } from "@/lib/bridge/types";
import { labelChanges, labelEntries, labelsChanged, toggleLabel } from "./labels-choice";

const label = (id: string, name: string, query?: string): MailLabel => ({
  id,
  name,
  query,
  system: false,
  total: 0,
  unread: 0,
});

describe("labelEntries", () => {
  const plain = [label("p1", "Receipts"), label("p2", "Travel")];
  const splits = [label("s1", "Team updates", "from:team"), label("s2", "Newsletters", "list:*")];

  it.each([
    ["no filter: plain labels, then splits", "", ["p1", "p2", "s1", "s2"]],
    ["blank filter", "   ", ["p1", "p2", "s1", "s2"]],
    ["any case, trimmed", "  TRAV ", ["p2"]],
    ["inside the name", "e", ["p1", "p2", "s1", "s2"]],
    ["across both kinds", "s", ["p1", "s1", "s2"]],
    ["nothing", "zzz", []],
  ])("%s", (_, filter, ids) => {
    expect(labelEntries(plain, splits, filter).map((l) => l.id)).toEqual(ids);
  });
});

describe("the choice", () => {
  it.each([
    [["a"], "b", ["a", "b"]],
    [["a", "b"], "a", ["b"]],
    [[], "a", ["a"]],
  ])("%j toggling %j gives %j", (choice, id, next) => {
    expect(toggleLabel(choice, id)).toEqual(next);
  });

  it.each([
    [["a", "b"], ["b", "c"], ["c"], ["a"], true],
    [["a", "b"], ["b", "a"], [], [], false],
    [[], ["a"], ["a"], [], true],
    [["a"], [], [], ["a"], true],
    [[], [], [], [], false],
  ])("from %j to %j adds %j and removes %j", (start, choice, add, remove, changed) => {
    expect(labelChanges(start, choice)).toEqual({ add, remove });
    expect(labelsChanged(start, choice)).toBe(changed);
  });
});
