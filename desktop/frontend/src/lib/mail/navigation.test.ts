// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import type { MailLabel, Mailbox } from "@/lib/bridge/types";
import { goToCommands, navigation } from "./navigation";
import { viewTitle } from "./view";

const mailbox = (name: string, unseen: number): Mailbox => ({ id: name, name, total: 100, unseen });
const label = (id: string, name: string, unread: number, fields: Partial<MailLabel> = {}): MailLabel => ({
  id,
  name,
  system: false,
  total: 40,
  unread,
  ...fields,
});

const mailboxes = [mailbox("Sent", 3), mailbox("INBOX", 7)];
const splits = [label("s1", "Team", 2, { query: "from:team" })];
const plain = [label("p1", "Travel", 0, { color: "#059669" }), label("p2", "Receipts", 4)];

describe("navigation", () => {
  it("lists the views in four groups with their counts", () => {
    const groups = navigation(mailboxes, splits, plain);
    expect(groups.map((g) => [g.heading ?? "", g.entries.map((e) => [viewTitle(e.view), e.count])])).toEqual([
      [
        "",
        [
          ["Inbox", 7],
          ["Team", 2],
          ["Starred", 0],
        ],
      ],
      [
        "",
        [
          ["Reminders", 0],
          ["Scheduled", 0],
        ],
      ],
      [
        "",
        [
          ["Sent", 0],
          ["Archive", 0],
          ["Drafts", 0],
          ["Junk", 0],
          ["Trash", 0],
        ],
      ],
      [
        "Labels",
        [
          ["Travel", 0],
          ["Receipts", 4],
        ],
      ],
    ]);
    expect(groups[3].entries[0]).toMatchObject({ icon: "tag", color: "#059669" });
  });

  it.each([
    ["no labels group without plain labels", [], 3],
    ["a labels group with them", plain, 4],
  ])("%s", (_, labels, count) => {
    expect(navigation(mailboxes, splits, labels)).toHaveLength(count);
  });

  it("counts nothing for an inbox it does not know", () => {
    expect(navigation([], [], [])[0].entries[0].count).toBe(0);
  });
});

describe("goToCommands", () => {
  const go = vi.fn();
  const commands = goToCommands(navigation(mailboxes, splits, plain), go);

  it.each([
    ["go:inbox", "Inbox", "folder"],
    ["go:label:s1", "Team", "split"],
    ["go:search:is:starred", "Starred", "folder"],
    ["go:reminders", "Reminders", "remind snoozed"],
    ["go:scheduled", "Scheduled", "send later"],
    ["go:folder:Junk", "Junk", "folder"],
    ["go:label:p2", "Receipts", "label"],
  ])("%s is %j with keywords %j", (id, title, keywords) => {
    expect(commands.find((c) => c.id === id)).toMatchObject({ title, keywords, group: "Go to" });
  });

  it("runs by choosing its view", () => {
    commands.find((c) => c.id === "go:label:p1")?.run();
    expect(go).toHaveBeenCalledWith({ kind: "label", id: "p1", name: "Travel" });
  });

  it("one command per entry", () => {
    expect(commands).toHaveLength(12);
    expect(new Set(commands.map((c) => c.id)).size).toBe(12);
  });
});
