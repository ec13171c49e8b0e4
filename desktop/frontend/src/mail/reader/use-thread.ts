"use client";

import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import type { ConversationView } from "@/lib/bridge/types";
import { ThreadStore, type ThreadState } from "@/lib/mail/thread-store";
import { useApp } from "@/state/app-context";

// The shown conversation's store: loaded once on show, its discussions again whenever any discussion changes.
export function useThread(conversation: ConversationView): { store: ThreadStore; state: ThreadState } {
  const [store] = useState(() => new ThreadStore(conversation));
  const state = useSyncExternalStore(
    (listener) => store.subscribe(listener),
    () => store.state,
    () => store.state,
  );
  useEffect(() => {
    void store.load();
  }, [store]);

  const discussionCount = useApp((app) => app.discussionCount);
  const seen = useRef(discussionCount);
  useEffect(() => {
    if (seen.current === discussionCount) return;
    seen.current = discussionCount;
    void store.refreshDiscussions();
  }, [store, discussionCount]);

  return { store, state };
}
