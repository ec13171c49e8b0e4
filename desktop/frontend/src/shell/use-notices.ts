import { useCallback, useEffect, useRef, useState } from "react";
import { useLatest } from "@/hooks/use-latest";
import type { Notice } from "./types";

export const NOTICE_MS = 8000;

export interface Notices {
  toast: Notice | null;
  show: (message: string, undo?: () => void) => void;
  dismissToast: () => void;
  runUndo: () => void;
}

export function useNotices(): Notices {
  const [toast, setToast] = useState<Notice | null>(null);
  const nextId = useRef(0);

  const show = useCallback((message: string, undo?: () => void) => {
    nextId.current += 1;
    setToast({ id: nextId.current, message, undo });
  }, []);

  const dismissToast = useCallback(() => setToast(null), []);

  const current = useLatest(toast);

  const runUndo = useCallback(() => {
    const shown = current.current;
    shown?.undo?.();
    setToast((t) => (t?.id === shown?.id ? null : t));
  }, []);

  // Each notice gets its own life: a replacement restarts the clock.
  useEffect(() => {
    if (!toast) return;
    const id = toast.id;
    const timer = window.setTimeout(() => setToast((t) => (t?.id === id ? null : t)), NOTICE_MS);
    return () => window.clearTimeout(timer);
  }, [toast]);

  // One listener for the hook's life, reading the notice on screen, so the press works from the frame the
  // notice appears in. Capture phase, so the press is consumed before fields or shortcuts see it.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!current.current?.undo) return;
      if (!(e.ctrlKey || e.metaKey) || e.altKey || e.key.toLowerCase() !== "z") return;
      e.preventDefault();
      e.stopImmediatePropagation();
      runUndo();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [runUndo]);

  return { toast, show, dismissToast, runUndo };
}
