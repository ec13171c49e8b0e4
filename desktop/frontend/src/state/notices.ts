import type { StoreApi } from "zustand/vanilla";
import { guarded as guardedCall } from "@/lib/errors";
import type { Setter } from "./slice";
import type { Notice } from "./types";

export const NOTICE_MS = 8000;

export interface NoticeMembers {
  toast: Notice | null;
  show: (message: string, undo?: () => void) => void;
  dismissToast: () => void;
  runUndo: () => void;
  // Runs a call whose failure is shown as a notice.
  guarded: <T>(call: () => Promise<T>) => Promise<T | undefined>;
}

export function noticeMembers(set: Setter<NoticeMembers>, get: () => NoticeMembers): NoticeMembers {
  let nextId = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  // Returning the state unchanged lets the store skip notifying anyone.
  const endIfShown = (id: number) => set((now) => (now.toast?.id === id ? { toast: null } : now));

  return {
    toast: null,
    show: (message, undo) => {
      const id = ++nextId;
      // Each notice gets its own life: a replacement restarts the clock.
      clearTimeout(timer);
      timer = setTimeout(() => endIfShown(id), NOTICE_MS);
      set({ toast: { id, message, undo } });
    },
    dismissToast: () => {
      clearTimeout(timer);
      set({ toast: null });
    },
    runUndo: () => {
      const shown = get().toast;
      if (!shown) return;
      shown.undo?.();
      endIfShown(shown.id);
    },
    guarded: (call) => guardedCall(call, get().show),
  };
}

// Ctrl/Cmd+Z undoes the notice on screen. Capture phase, so the press is consumed before fields or shortcuts
// see it; the notice is read at the press, so it works from the frame the notice appears in.
export function listenForUndo(store: StoreApi<NoticeMembers>): () => void {
  const onKey = (e: KeyboardEvent) => {
    if (!store.getState().toast?.undo) return;
    if (!(e.ctrlKey || e.metaKey) || e.altKey || e.key.toLowerCase() !== "z") return;
    e.preventDefault();
    e.stopImmediatePropagation();
    store.getState().runUndo();
  };
  window.addEventListener("keydown", onKey, true);
  return () => window.removeEventListener("keydown", onKey, true);
}
