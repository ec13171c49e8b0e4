// @vitest-environment node
import { describe, expect, it } from "vitest";
import { offersMoveToInbox, readerMove } from "./reader-actions";
import { row } from "./testing";
import type { MailView } from "./view";

const thread = [row("in"), row("sent", { mailbox: "Sent" }), row("arch", { mailbox: "Archive" })];
const archived = [row("arch", { mailbox: "Archive" }), row("sent", { mailbox: "Sent" })];

describe("readerMove", () => {
  it.each<[string, MailView, typeof thread, "done" | "trash", string[], string, string]>([
    ["done in the inbox", { kind: "inbox" }, thread, "done", ["in"], "Archive", "INBOX"],
    ["trash in the inbox", { kind: "inbox" }, thread, "trash", ["in", "arch"], "Trash", "INBOX"],
    ["done out of the inbox", { kind: "label", id: "L", name: "W" }, archived, "done", ["arch"], "Archive", "INBOX"],
    ["trash in Archive", { kind: "folder", name: "Archive" }, archived, "trash", ["arch"], "Trash", "Archive"],
    ["trash in a search", { kind: "search", query: "q" }, thread, "trash", ["in", "arch"], "Trash", "INBOX"],
  ])("%s", (_, view, messages, action, ids, target, undoMailbox) => {
    expect(readerMove(view, messages, action)).toEqual({ ids, target, undoMailbox });
  });
});

describe("offersMoveToInbox", () => {
  it.each<[MailView, boolean]>([
    [{ kind: "inbox" }, false],
    [{ kind: "folder", name: "INBOX" }, false],
    [{ kind: "folder", name: "Sent" }, true],
    [{ kind: "label", id: "L", name: "W" }, true],
    [{ kind: "search", query: "q" }, true],
  ])("%j: %j", (view, offered) => {
    expect(offersMoveToInbox(view)).toBe(offered);
  });
});
