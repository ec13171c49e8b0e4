import { describe, expect, it } from "vitest";
import type { Command, CommandGroup } from "@/lib/commands";
import { matchCommands, scoreCommand } from "./match";

function command(title: string, group: CommandGroup = "Anywhere", keywords?: string): Command {
  return { id: title, title, group, keywords, run: () => undefined };
}

describe("scoreCommand", () => {
  it.each([
    ["an empty query", "Compose", undefined, "", 1],
    ["title starts with the query", "Compose", undefined, "comp", 3],
    ["case does not matter", "Compose", undefined, "COMP", 3],
    ["title starts with the whole multi-word query", "Mark all done", undefined, "mark all", 3],
    ["a later word starts with the query", "Mark as unread", undefined, "unr", 2],
    ["a keyword starts with the query", "Compose", "new message write", "writ", 2],
    ["every part starts some word, in any order", "Move to inbox", undefined, "inb mov", 2],
    ["words split at punctuation", "Reply-all", undefined, "all", 2],
    ["one part starting no word falls back to contains", "Move to inbox", undefined, "to x", 0],
    ["title merely contains the query", "Calendar", undefined, "lend", 1],
    ["keywords are not searched for contains", "Compose", "new message write", "essa", 0],
    ["no match", "Compose", undefined, "zz", 0],
  ])("%s", (_, title, keywords, query, score) => {
    expect(scoreCommand({ title, keywords }, query)).toBe(score);
  });
});

describe("matchCommands", () => {
  it("ranks a title prefix above a word prefix above a contains, and drops the rest", () => {
    const commands = [
      command("Unstar"), // contains "star"
      command("Star", "Conversation"),
      command("Start over"),
      command("Not a star", "Conversation"), // word prefix
      command("Reload"),
    ];
    expect(matchCommands(commands, "star").map((c) => c.title)).toEqual(["Star", "Start over", "Not a star", "Unstar"]);
  });

  it("orders equal scores by group, then by registration", () => {
    const commands = [
      command("Reply account", "Accounts"),
      command("Reload", "Anywhere"),
      command("Reply", "Conversation"),
      command("Remind me", "Conversation"),
      command("Reminders", "Go to"),
      command("Today", "Calendar"),
    ];
    expect(matchCommands(commands, "").map((c) => c.title)).toEqual([
      "Reply",
      "Remind me",
      "Today",
      "Reminders",
      "Reload",
      "Reply account",
    ]);
  });
});
