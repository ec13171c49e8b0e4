import { MAILBOX } from "@/lib/bridge/generated";
import type { MailLabel, Mailbox } from "@/lib/bridge/types";
import { type MailView } from "./view";

export interface EmptyState {
  icon: "search" | "inbox" | "check";
  title: string;
  text?: string;
}

export function emptyState(view: MailView): EmptyState {
  if (view.kind === "search") return { icon: "search", title: "No conversations found" };
  if (view.kind === "folder") return { icon: "inbox", title: `Nothing in ${view.name}` };
  return { icon: "check", title: "You’re all done", text: "Nothing here needs you right now." };
}

export type MoveKind = "done" | "trash" | "moveToInbox";

export const MOVE_NOTICES: Record<MoveKind, string> = {
  done: "Marked done",
  trash: "Moved to Trash",
  moveToInbox: "Moved to Inbox",
};

export function markAllDoneQuestion(count: number): { text: string; confirm: string } {
  return {
    text: `${count} conversations move to Archive and stay searchable.`,
    confirm: `Mark ${count} done`,
  };
}

export interface TabEntry {
  view: MailView;
  count: number;
}

// The inbox and the splits share one strip of tabs; the strip counts a split's conversations, not its unread.
export function tabStrip(mailboxes: readonly Mailbox[], splits: readonly MailLabel[]): TabEntry[] {
  return [
    { view: { kind: "inbox" }, count: mailboxes.find((m) => m.name === MAILBOX.inbox)?.unseen ?? 0 },
    ...splits.map((l) => ({ view: { kind: "label", id: l.id, name: l.name } as const, count: l.total })),
  ];
}

export function showsTabStrip(view: MailView, splits: readonly MailLabel[]): boolean {
  if (view.kind === "inbox") return true;
  return view.kind === "label" && splits.some((l) => l.id === view.id);
}
