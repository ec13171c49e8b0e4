// @vitest-environment node
import { describe, expect, it } from "vitest";
import { inboxIds, nonSentIds, targetIds } from "./target-ids";
import { conversation, row } from "./testing";
import type { MailView } from "./view";

const inbox: MailView = { kind: "inbox" };
const sent: MailView = { kind: "folder", name: "Sent" };
const archive: MailView = { kind: "folder", name: "Archive" };
const label: MailView = { kind: "label", id: "L1", name: "Work" };
const search: MailView = { kind: "search", query: "from:ada" };

describe("targetIds", () => {
  const mixed = [row("a", { mailbox: "INBOX" }), row("b", { mailbox: "Sent" }), row("c", { mailbox: "INBOX" })];
  const outOfInbox = [row("a", { mailbox: "Archive" }), row("b", { mailbox: "Sent" }), row("c", { mailbox: "Trash" })];
  const sentOnly = [row("a", { mailbox: "Sent" }), row("b", { mailbox: "Sent" })];
  const unplaced = [row("a", { mailbox: undefined }), row("b", { mailbox: "Sent" }), row("c", { mailbox: "" })];

  it.each([
    ["inbox: the inbox copies", inbox, mixed, ["a", "c"]],
    ["Sent: the sent copies", sent, mixed, ["b"]],
    ["a folder holding none of them: all", archive, mixed, ["a", "b", "c"]],
    ["a message without a mailbox counts as in the view's", sent, unplaced, ["a", "b", "c"]],
    ["a message without a mailbox counts as in the inbox", inbox, unplaced, ["a", "c"]],
    ["label: the inbox copies", label, mixed, ["a", "c"]],
    ["label, nothing in the inbox: all outside Sent", label, outOfInbox, ["a", "c"]],
    ["search, nothing in the inbox: all outside Sent", search, outOfInbox, ["a", "c"]],
    ["search, only sent copies: none", search, sentOnly, []],
  ])("%s", (_, view, messages, ids) => {
    expect(targetIds(view, conversation("x", messages))).toEqual(ids);
  });
});

describe("thread id sets", () => {
  it.each([
    [[row("a", { mailbox: "INBOX" }), row("b", { mailbox: "Sent" })], ["a"], ["a"]],
    [[row("a", { mailbox: "Archive" }), row("b", { mailbox: "Sent" })], ["a"], ["a"]],
    [
      [row("a", { mailbox: "Archive" }), row("b", { mailbox: "INBOX" }), row("c", { mailbox: "Junk" })],
      ["b"],
      ["a", "b", "c"],
    ],
    [[row("a", { mailbox: undefined })], ["a"], ["a"]],
    [[row("a", { mailbox: "Sent" })], [], []],
  ])("%j: inbox ids %j, non-sent ids %j", (messages, inInbox, nonSent) => {
    expect(inboxIds(messages)).toEqual(inInbox);
    expect(nonSentIds(messages)).toEqual(nonSent);
  });
});
