import type { ConversationView, MessageSummary } from "@/lib/bridge/types";

export const SEEN = "\\Seen";
export const FLAGGED = "\\Flagged";

export function hasFlag(message: Pick<MessageSummary, "flags">, flag: string): boolean {
  return (message.flags ?? []).includes(flag);
}

export function isUnread(message: Pick<MessageSummary, "flags">): boolean {
  return !hasFlag(message, SEEN);
}

// Adds the flag once or drops every copy of it; an unchanged message keeps its identity.
export function withFlag<T extends Pick<MessageSummary, "flags">>(message: T, flag: string, on: boolean): T {
  if (hasFlag(message, flag) === on) return message;
  const flags = message.flags ?? [];
  return { ...message, flags: on ? [...flags, flag] : flags.filter((f) => f !== flag) };
}

// Replaces the changed messages of each conversation and works its unread and starred marks out again.
export function refreshConversations(
  conversations: readonly ConversationView[],
  changed: ReadonlyMap<string, MessageSummary>,
): ConversationView[] {
  return conversations.map((c) => {
    if (!c.messages.some((m) => changed.has(m.id))) return c;
    const messages = c.messages.map((m) => changed.get(m.id) ?? m);
    return {
      ...c,
      messages,
      is_unread: messages.some(isUnread),
      is_starred: messages.some((m) => hasFlag(m, FLAGGED)),
    };
  });
}
