import { api } from "@/lib/bridge/api";
import type { ConversationView, MessageSummary } from "@/lib/bridge/types";

// The conversation one message makes on its own, as the list would show it; none when Group makes none.
export async function conversationOf(summary: MessageSummary): Promise<ConversationView | undefined> {
  const [first] = (await api.Group([summary])) ?? [];
  return first;
}
