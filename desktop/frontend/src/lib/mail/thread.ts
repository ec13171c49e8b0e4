import type { MessageLabel, MessageSummary } from "@/lib/bridge/types";
import { FLAGGED, hasFlag, isUnread } from "./flags";
import { stripReplyPrefixes } from "./subject";

// Orders by the date text as the server writes it, which sorts as time does; messages without a date go first.
export function byDate(messages: readonly MessageSummary[]): MessageSummary[] {
  const key = (m: MessageSummary) => m.date ?? "";
  return [...messages].sort((a, b) => (key(a) < key(b) ? -1 : key(a) > key(b) ? 1 : 0));
}

// The thread's own answer wins; the conversation's messages it did not return still belong to the thread.
export function threadMessages(
  returned: readonly MessageSummary[] | null | undefined,
  known: readonly MessageSummary[],
): MessageSummary[] {
  if (!returned || returned.length === 0) return byDate(known);
  const ids = new Set(returned.map((m) => m.id));
  return byDate([...returned, ...known.filter((m) => !ids.has(m.id))]);
}

// The messages opened at first: every unread one and the latest.
export function initiallyUnfolded(messages: readonly MessageSummary[]): string[] {
  const latest = messages.at(-1);
  return messages.filter((m) => isUnread(m) || m === latest).map((m) => m.id);
}

export function isStarredThread(messages: readonly MessageSummary[]): boolean {
  return messages.some((m) => hasFlag(m, FLAGGED));
}

export function threadLabels(messages: readonly MessageSummary[]): MessageLabel[] {
  const seen = new Map<string, MessageLabel>();
  for (const m of messages) for (const l of m.labels ?? []) if (!l.system && !seen.has(l.id)) seen.set(l.id, l);
  return [...seen.values()];
}

// A discussion needs a subject to be found by, and a thread holds at most one.
export function canStartDiscussion(canDiscuss: boolean, discussionCount: number, latestSubject: string): boolean {
  return canDiscuss && discussionCount === 0 && stripReplyPrefixes(latestSubject).trim() !== "";
}
