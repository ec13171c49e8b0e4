import type { ConversationView } from "@/lib/bridge/types";

// The selected conversation, or the first row once the selected one has gone; none without rows.
export function currentConversation(
  conversations: readonly ConversationView[],
  selectedId: string | null,
): ConversationView | undefined {
  return conversations.find((c) => c.id === selectedId) ?? conversations[0];
}

// The id selected after moving one row down (1) or up (-1) from the current one, stopping at either end.
export function stepSelection(
  conversations: readonly ConversationView[],
  selectedId: string | null,
  step: 1 | -1,
): string | null {
  const current = currentConversation(conversations, selectedId);
  if (!current) return null;
  const at = conversations.indexOf(current);
  const next = Math.min(Math.max(at + step, 0), conversations.length - 1);
  return conversations[next].id;
}

// The selection once a conversation is taken out: a current one hands it to the row after it, else the row
// before, else to nobody; taking out another row leaves it alone.
export function selectionAfterRemoval(
  conversations: readonly ConversationView[],
  selectedId: string | null,
  removedId: string,
): string | null {
  const current = currentConversation(conversations, selectedId);
  if (!current || current.id !== removedId) return selectedId;
  const at = conversations.indexOf(current);
  return (conversations[at + 1] ?? conversations[at - 1])?.id ?? null;
}
