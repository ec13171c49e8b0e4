import { describe, expect, it } from "vitest";
import type { Command, CommandGroup } from "@/lib/commands";
import { ConversationList } from "@/lib/mail/conversation-list";
import { conversation, row } from "@/lib/mail/testing";
import { itemKey, type MailResults, paletteItems, stepHighlight } from "./items";

function command(title: string, group: CommandGroup): Command {
  return { id: title, title, group, run: () => undefined };
}

const COMMANDS = [command("Compose", "Anywhere"), command("Mail", "Go to"), command("Calendar", "Go to")];

function mail(query: string, count: number): MailResults {
  return {
    query,
    list: new ConversationList({ kind: "search", query }),
    conversations: Array.from({ length: count }, (_, i) => conversation(`c${i}`, [row(`m${i}`)])),
  };
}

describe("paletteItems", () => {
  it("heads each run of one group only while there is no query", () => {
    const items = paletteItems(COMMANDS, "", null);
    expect(items.map((i) => (i.kind === "command" ? [i.command.title, i.heading] : i.kind))).toEqual([
      ["Mail", "Go to"],
      ["Calendar", undefined],
      ["Compose", "Anywhere"],
    ]);
    const typed = paletteItems(COMMANDS, "c", null);
    expect(typed.every((i) => i.kind !== "command" || i.heading === undefined)).toBe(true);
  });

  it.each([
    ["no query: commands only", "", mail("", 3), ["command:Mail", "command:Calendar", "command:Compose"]],
    ["one character: the search item but no mail", "m", mail("m", 3), ["command:Mail", "command:Compose", "search"]],
    [
      "two characters: at most five mail results after the search item",
      "ma",
      mail("ma", 7),
      ["command:Mail", "search", "mail:c0", "mail:c1", "mail:c2", "mail:c3", "mail:c4"],
    ],
    ["results of an older query are not shown", "mai", mail("ma", 2), ["command:Mail", "search"]],
    ["nothing matching: the search item alone", "zz", null, ["search"]],
  ])("%s", (_, query, results, keys) => {
    expect(paletteItems(COMMANDS, query, results).map(itemKey)).toEqual(keys);
  });

  it("heads the mail results with Mail", () => {
    const items = paletteItems([], "ma", mail("ma", 2));
    expect(items.map((i) => (i.kind === "mail" ? i.heading : i.kind))).toEqual(["search", "Mail", undefined]);
  });
});

describe("stepHighlight", () => {
  it.each([
    [0, 3, 1, 1],
    [2, 3, 1, 2],
    [0, 3, -1, 0],
    [2, 3, -1, 1],
    [0, 0, 1, 0],
  ] as const)("from %i of %i by %i gives %i", (index, count, step, expected) => {
    expect(stepHighlight(index, count, step)).toBe(expected);
  });
});
