import type { ShortcutMap } from "@/hooks/use-shortcuts";
import type { ConversationView } from "@/lib/bridge/types";
import type { Command } from "@/lib/commands";
import { offersMoveToInbox } from "./reader-actions";
import { isInboxLike, type MailView } from "./view";

// The keys and palette entries of the list and the reader. Each comes from one table per view, so a key and
// its command cannot drift apart.

export const LIST_ACTIONS = [
  "next",
  "previous",
  "open",
  "done",
  "moveToInbox",
  "remind",
  "trash",
  "label",
  "toggleRead",
  "toggleStar",
  "reload",
  "markAllDone",
] as const;
export type ListAction = (typeof LIST_ACTIONS)[number];

export const READER_ACTIONS = [
  "back",
  "next",
  "previous",
  "done",
  "trash",
  "remind",
  "label",
  "toggleStar",
  "markUnread",
  "moveToInbox",
  "reply",
  "replyAll",
  "forward",
  "comment",
  "showImages",
  "alwaysShowImages",
] as const;
export type ReaderAction = (typeof READER_ACTIONS)[number];

interface Entry<A> {
  action: A;
  keys?: readonly string[];
  // A palette command with this title, hint and keywords when set.
  title?: string;
  hint?: string;
  keywords?: string;
}

const TRASH_KEYS = ["#", "Delete", "Backspace"];

function shortcuts<A extends string>(entries: readonly Entry<A>[], run: Record<A, () => void>): ShortcutMap {
  return Object.fromEntries(entries.flatMap((e) => (e.keys ?? []).map((key) => [key, () => run[e.action]()])));
}

function commands<A extends string>(entries: readonly Entry<A>[], run: Record<A, () => void>): Command[] {
  return entries.flatMap((e) =>
    e.title
      ? [
          {
            id: `conversation:${e.action}`,
            title: e.title,
            group: "Conversation" as const,
            shortcut: e.hint,
            keywords: e.keywords,
            run: () => run[e.action](),
          },
        ]
      : [],
  );
}

// In folders other than the inbox, e moves back to the inbox instead of marking done.
function listEntries(view: MailView, current: ConversationView | undefined, hasRows: boolean): Entry<ListAction>[] {
  const inboxLike = isInboxLike(view);
  const entries: Entry<ListAction>[] = [
    { action: "next", keys: ["j", "ArrowDown"] },
    { action: "previous", keys: ["k", "ArrowUp"] },
    { action: "open", keys: ["Enter", "o"] },
    inboxLike
      ? { action: "done", keys: ["e"], title: "Done", hint: "E", keywords: "archive" }
      : { action: "moveToInbox", keys: ["e"], title: "Move to Inbox", hint: "E", keywords: "unarchive" },
    { action: "remind", keys: ["h"], title: "Remind me…", hint: "H", keywords: "snooze later" },
    { action: "trash", keys: TRASH_KEYS, title: "Trash", hint: "#", keywords: "delete" },
    { action: "label", keys: ["l"], title: "Label…", hint: "L", keywords: "tag" },
    { action: "toggleRead", keys: ["u"], title: current?.is_unread ? "Mark as read" : "Mark as unread", hint: "U" },
    { action: "toggleStar", keys: ["s"], title: current?.is_starred ? "Unstar" : "Star", hint: "S", keywords: "flag" },
    { action: "reload", keys: ["mod+r"] },
  ];
  if (inboxLike && hasRows)
    entries.push({ action: "markAllDone", title: "Mark all done", keywords: "archive everything" });
  return entries;
}

export function listShortcuts(view: MailView, run: Record<ListAction, () => void>): ShortcutMap {
  return shortcuts(listEntries(view, undefined, false), run);
}

// Nothing to offer without a current conversation.
export function listCommands(
  view: MailView,
  current: ConversationView | undefined,
  hasRows: boolean,
  run: Record<ListAction, () => void>,
): Command[] {
  return current ? commands(listEntries(view, current, hasRows), run) : [];
}

export interface ReaderFacts {
  starred: boolean;
  hasNext: boolean;
  hasPrevious: boolean;
  // Enter answers everyone while this holds.
  replyAllDefault: boolean;
  // The sender of the first message whose remote images are held, when one is; "" for a sender without an
  // address. Undefined while none is.
  heldImagesFrom?: string;
}

function readerEntries(view: MailView, facts: ReaderFacts): Entry<ReaderAction>[] {
  const entries: (Entry<ReaderAction> | false)[] = [
    { action: "reply", keys: ["r"], title: "Reply", hint: "R" },
    { action: "replyAll", keys: ["a"], title: "Reply all", hint: "A" },
    { action: "forward", keys: ["f"], title: "Forward", hint: "F" },
    isInboxLike(view) && { action: "done", keys: ["e"], title: "Done", hint: "E", keywords: "archive" },
    { action: "remind", keys: ["h"], title: "Remind me…", hint: "H", keywords: "snooze later" },
    { action: "trash", keys: TRASH_KEYS, title: "Trash", hint: "#", keywords: "delete" },
    { action: "label", keys: ["l"], title: "Label…", hint: "L", keywords: "tag" },
    { action: "toggleStar", keys: ["s"], title: facts.starred ? "Unstar" : "Star", hint: "S", keywords: "flag" },
    { action: "markUnread", keys: ["u"], title: "Mark as unread", hint: "U" },
    offersMoveToInbox(view) && { action: "moveToInbox", title: "Move to Inbox", keywords: "unarchive" },
    { action: "comment", keys: ["m"], title: "Comment privately with your team", hint: "M", keywords: "discuss note" },
    { action: "next", keys: ["j", "ArrowDown"], ...(facts.hasNext && { title: "Next conversation", hint: "J" }) },
    {
      action: "previous",
      keys: ["k", "ArrowUp"],
      ...(facts.hasPrevious && { title: "Previous conversation", hint: "K" }),
    },
    { action: "back", keys: ["Escape"], title: "Back to the list", hint: "Esc" },
    facts.heldImagesFrom !== undefined && {
      action: "showImages",
      keys: ["i"],
      title: "Show images",
      hint: "I",
      keywords: "remote pictures load",
    },
    !!facts.heldImagesFrom && {
      action: "alwaysShowImages",
      title: `Always show images from ${facts.heldImagesFrom}`,
      keywords: "remote pictures sender allow",
    },
  ];
  return entries.filter((e): e is Entry<ReaderAction> => e !== false);
}

export function readerShortcuts(
  view: MailView,
  facts: ReaderFacts,
  run: Record<ReaderAction, () => void>,
): ShortcutMap {
  const map = shortcuts(readerEntries(view, facts), run);
  map.Enter = facts.replyAllDefault ? () => run.replyAll() : () => run.reply();
  return map;
}

export function readerCommands(view: MailView, facts: ReaderFacts, run: Record<ReaderAction, () => void>): Command[] {
  return commands(readerEntries(view, facts), run);
}
