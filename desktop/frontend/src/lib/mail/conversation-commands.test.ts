// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { ConversationView } from "@/lib/bridge/types";
import {
  LIST_ACTIONS,
  type ListAction,
  listCommands,
  listShortcuts,
  READER_ACTIONS,
  type ReaderAction,
  readerCommands,
  type ReaderFacts,
  readerShortcuts,
} from "./conversation-commands";
import { conversation, row } from "./testing";
import type { MailView } from "./view";

// Handlers that record which action ran.
function recorder<A extends string>(actions: readonly A[]) {
  const ran: A[] = [];
  const run = Object.fromEntries(actions.map((a) => [a, () => void ran.push(a)])) as Record<A, () => void>;
  return { ran, run };
}

const inbox: MailView = { kind: "inbox" };
const sent: MailView = { kind: "folder", name: "Sent" };
const label: MailView = { kind: "label", id: "L", name: "Work" };
const press = (map: Record<string, (e: KeyboardEvent) => void>, key: string) => map[key]?.({} as KeyboardEvent);

describe("list keys", () => {
  it.each<[MailView, string, ListAction | undefined]>([
    [inbox, "j", "next"],
    [inbox, "ArrowDown", "next"],
    [inbox, "k", "previous"],
    [inbox, "ArrowUp", "previous"],
    [inbox, "Enter", "open"],
    [inbox, "o", "open"],
    [inbox, "e", "done"],
    [label, "e", "done"],
    [sent, "e", "moveToInbox"],
    [inbox, "h", "remind"],
    [inbox, "#", "trash"],
    [inbox, "Delete", "trash"],
    [inbox, "Backspace", "trash"],
    [inbox, "l", "label"],
    [inbox, "u", "toggleRead"],
    [inbox, "s", "toggleStar"],
    [inbox, "mod+r", "reload"],
    [inbox, "x", undefined],
  ])("in %j, %s runs %s", (view, key, action) => {
    const { ran, run } = recorder(LIST_ACTIONS);
    press(listShortcuts(view, run), key);
    expect(ran).toEqual(action ? [action] : []);
  });
});

describe("list commands", () => {
  const plain = conversation("c", [row("a")]);
  const unreadStarred: ConversationView = { ...plain, is_unread: true, is_starred: true };
  const titles = (view: MailView, current: ConversationView | undefined, hasRows = true) =>
    listCommands(view, current, hasRows, recorder(LIST_ACTIONS).run).map((c) => `${c.title}|${c.shortcut ?? ""}`);

  it.each<[string, MailView, ConversationView, string[]]>([
    [
      "inbox, read and unstarred",
      inbox,
      plain,
      ["Done|E", "Remind me…|H", "Trash|#", "Label…|L", "Mark as unread|U", "Star|S", "Mark all done|"],
    ],
    [
      "a label, unread and starred",
      label,
      unreadStarred,
      ["Done|E", "Remind me…|H", "Trash|#", "Label…|L", "Mark as read|U", "Unstar|S", "Mark all done|"],
    ],
    ["Sent", sent, plain, ["Move to Inbox|E", "Remind me…|H", "Trash|#", "Label…|L", "Mark as unread|U", "Star|S"]],
  ])("%s", (_, view, current, expected) => {
    expect(titles(view, current)).toEqual(expected);
  });

  it.each([
    ["no current conversation", undefined, true, 0],
    ["no mark all done without rows", plain, false, 6],
  ])("%s", (_, current, hasRows, count) => {
    expect(titles(inbox, current, hasRows)).toHaveLength(count);
  });

  it.each([
    ["Done", "archive"],
    ["Remind me…", "snooze later"],
    ["Trash", "delete"],
    ["Label…", "tag"],
    ["Star", "flag"],
    ["Mark all done", "archive everything"],
  ])("%s has the keywords %j and runs in the Conversation group", (title, keywords) => {
    const { ran, run } = recorder(LIST_ACTIONS);
    const command = listCommands(inbox, plain, true, run).find((c) => c.title === title);
    expect(command).toMatchObject({ keywords, group: "Conversation" });
    command?.run();
    expect(ran).toHaveLength(1);
  });

  it("offers unarchive keywords for Move to Inbox", () => {
    const command = listCommands(sent, plain, true, recorder(LIST_ACTIONS).run).find(
      (c) => c.title === "Move to Inbox",
    );
    expect(command?.keywords).toBe("unarchive");
  });
});

const facts = (fields: Partial<ReaderFacts> = {}): ReaderFacts => ({
  starred: false,
  hasNext: true,
  hasPrevious: true,
  replyAllDefault: false,
  ...fields,
});

describe("reader keys", () => {
  it.each<[MailView, Partial<ReaderFacts>, string, ReaderAction | undefined]>([
    [inbox, {}, "Escape", "back"],
    [inbox, {}, "j", "next"],
    [inbox, {}, "ArrowDown", "next"],
    [inbox, {}, "k", "previous"],
    [inbox, {}, "ArrowUp", "previous"],
    [inbox, {}, "e", "done"],
    [sent, {}, "e", undefined],
    [inbox, {}, "#", "trash"],
    [inbox, {}, "Delete", "trash"],
    [inbox, {}, "Backspace", "trash"],
    [inbox, {}, "h", "remind"],
    [inbox, {}, "l", "label"],
    [inbox, {}, "s", "toggleStar"],
    [inbox, {}, "u", "markUnread"],
    [inbox, {}, "r", "reply"],
    [inbox, {}, "a", "replyAll"],
    [inbox, {}, "f", "forward"],
    [inbox, {}, "m", "comment"],
    [inbox, { replyAllDefault: true }, "Enter", "replyAll"],
    [inbox, { replyAllDefault: false }, "Enter", "reply"],
    [inbox, {}, "i", undefined],
    [inbox, { heldImagesFrom: "news@shop.test" }, "i", "showImages"],
    [inbox, { heldImagesFrom: "" }, "i", "showImages"],
  ])("in %j with %j, %s runs %s", (view, fields, key, action) => {
    const { ran, run } = recorder(READER_ACTIONS);
    press(readerShortcuts(view, facts(fields), run), key);
    expect(ran).toEqual(action ? [action] : []);
  });
});

describe("reader commands", () => {
  const titles = (view: MailView, fields: Partial<ReaderFacts> = {}) =>
    readerCommands(view, facts(fields), recorder(READER_ACTIONS).run).map((c) => `${c.title}|${c.shortcut ?? ""}`);

  it("in the inbox, with conversations either side", () => {
    expect(titles(inbox)).toEqual([
      "Reply|R",
      "Reply all|A",
      "Forward|F",
      "Done|E",
      "Remind me…|H",
      "Trash|#",
      "Label…|L",
      "Star|S",
      "Mark as unread|U",
      "Comment privately with your team|M",
      "Next conversation|J",
      "Previous conversation|K",
      "Back to the list|Esc",
    ]);
  });

  it.each<[string, MailView, Partial<ReaderFacts>, string[], string[]]>([
    ["a folder: no Done, Move to Inbox", sent, {}, ["Move to Inbox|"], ["Done|E"]],
    ["a label: both", label, {}, ["Done|E", "Move to Inbox|"], []],
    ["starred", inbox, { starred: true }, ["Unstar|S"], ["Star|S"]],
    ["the last conversation", inbox, { hasNext: false }, ["Previous conversation|K"], ["Next conversation|J"]],
    ["the first conversation", inbox, { hasPrevious: false }, ["Next conversation|J"], ["Previous conversation|K"]],
    [
      "remote images held",
      inbox,
      { heldImagesFrom: "news@shop.test" },
      ["Show images|I", "Always show images from news@shop.test|"],
      [],
    ],
    ["remote images held, no sender address", inbox, { heldImagesFrom: "" }, ["Show images|I"], []],
  ])("%s", (_, view, fields, present, absent) => {
    const shown = titles(view, fields);
    expect(shown).toEqual(expect.arrayContaining(present));
    for (const title of absent) expect(shown).not.toContain(title);
  });

  it("keeps j and k working when the palette does not list them", () => {
    const { ran, run } = recorder(READER_ACTIONS);
    const map = readerShortcuts(inbox, facts({ hasNext: false, hasPrevious: false }), run);
    press(map, "j");
    press(map, "k");
    expect(ran).toEqual(["next", "previous"]);
  });
});
