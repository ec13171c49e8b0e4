"use client";

import { useSyncExternalStore } from "react";
import type { ConversationList, ConversationListState } from "@/lib/mail/conversation-list";

export function useListState(list: ConversationList): ConversationListState {
  return useSyncExternalStore(
    (listener) => list.subscribe(listener),
    () => list.state,
    () => list.state,
  );
}
