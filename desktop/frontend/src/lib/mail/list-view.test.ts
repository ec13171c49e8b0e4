// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { MailLabel } from "@/lib/bridge/types";
import { emptyState, markAllDoneQuestion, showsTabStrip, tabStrip } from "./list-view";
import { type MailView, viewKey } from "./view";

describe("emptyState", () => {
  it.each<[MailView, string, string, string | undefined]>([
    [{ kind: "search", query: "from:ada" }, "search", "No conversations found", undefined],
    [{ kind: "folder", name: "Junk" }, "inbox", "Nothing in Junk", undefined],
    [{ kind: "inbox" }, "check", "You’re all done", "Nothing here needs you right now."],
    [{ kind: "label", id: "L", name: "Work" }, "check", "You’re all done", "Nothing here needs you right now."],
  ])("%j", (view, icon, title, text) => {
    expect(emptyState(view)).toEqual({ icon, title, ...(text && { text }) });
  });
});

describe("markAllDoneQuestion", () => {
  it.each([
    [1, "1 conversations move to Archive and stay searchable.", "Mark 1 done"],
    [12, "12 conversations move to Archive and stay searchable.", "Mark 12 done"],
  ])("%d", (count, text, confirm) => {
    expect(markAllDoneQuestion(count)).toEqual({ text, confirm });
  });
});

describe("the tab strip", () => {
  const split = (id: string, total: number, unread: number): MailLabel => ({
    id,
    name: id,
    query: "q",
    system: false,
    total,
    unread,
  });
  const splits = [split("team", 30, 2), split("news", 8, 8)];

  it("holds the inbox's unseen count and each split's total", () => {
    const strip = tabStrip([{ id: "1", name: "INBOX", total: 90, unseen: 4 }], splits);
    expect(strip.map((t) => [viewKey(t.view), t.count])).toEqual([
      ["inbox", 4],
      ["label:team", 30],
      ["label:news", 8],
    ]);
  });

  it.each<[MailView, boolean]>([
    [{ kind: "inbox" }, true],
    [{ kind: "label", id: "team", name: "team" }, true],
    [{ kind: "label", id: "travel", name: "Travel" }, false],
    [{ kind: "folder", name: "INBOX" }, false],
    [{ kind: "search", query: "q" }, false],
  ])("%j shows it: %j", (view, shown) => {
    expect(showsTabStrip(view, splits)).toBe(shown);
  });
});
