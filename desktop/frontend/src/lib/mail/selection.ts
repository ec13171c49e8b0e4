import type { ConversationView } from "@/lib/bridge/types";

// The selected conversation, or the first row once the selected one has gone; none without rows.
export function currentConversation(
  conversations: readonly ConversationView[],
  selectedID: string | null,
): ConversationView | undefined {
  return conversations.find((c) => c.id === selectedID) ?? conversations[0];
}

// The id selected after moving one row down (1) or up (-1) from the current one, stopping at either end.
export function stepSelection(
  conversations: readonly ConversationView[],
  selectedID: string | null,
  step: 1 | -1,
): string | null {
  const current = currentConversation(conversations, selectedID);
  if (!current) return null;
  const at = conversations.indexOf(current);
  const next = Math.min(Math.max(at + step, 0), conversations.length - 1);
  return conversations[next].id;
}

// The selection once a conversation is taken out: a current one hands it to the row after it, else the row
// before, else to nobody; taking out another row leaves it alone.
export function selectionAfterRemoval(
  conversations: readonly ConversationView[],
  selectedID: string | null,
  removedID: string,
): string | null {
  const current = currentConversation(conversations, selectedID);
  if (!current || current.id !== removedID) return selectedID;
  const at = conversations.indexOf(current);
  return (conversations[at + 1] ?? conversations[at - 1])?.id ?? null;
}
