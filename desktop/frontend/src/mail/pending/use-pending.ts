import { useCallback, useEffect, useRef, useState } from "react";
import { api } from "@/lib/bridge/api";
import type { Reminder, ScheduledSend } from "@/lib/bridge/types";
import { errorText } from "@/lib/errors";
import { useApp } from "@/state/app-context";

export interface Pending<T> {
  items: T[];
  loaded: boolean;
  error: string;
  reload: () => void;
}

// Loads on show and on reload; a failed load keeps the earlier items, and only the latest answer counts.
export function usePending<T>(load: () => Promise<T[] | null>, reloadOnChanges: boolean): Pending<T> {
  const [items, setItems] = useState<T[]>([]);
  const [loaded, setLoaded] = useState(false);
  const [error, setError] = useState("");
  const seq = useRef(0);
  const changeCount = useApp((app) => (reloadOnChanges ? app.changeCount : 0));

  const reload = useCallback(() => {
    const mine = ++seq.current;
    load().then(
      (answer) => {
        if (mine !== seq.current) return;
        setItems(answer ?? []);
        setError("");
        setLoaded(true);
      },
      (err: unknown) => {
        if (mine !== seq.current) return;
        setError(errorText(err));
        setLoaded(true);
      },
    );
  }, [load]);

  useEffect(() => reload(), [reload, changeCount]);
  return { items, loaded, error, reload };
}

export interface Cancellable<T> extends Pending<T> {
  // Calls the item off; a failure is a notice, and the list loads again either way.
  cancel: (id: string) => void;
}

function useCancellable<T>(pending: Pending<T>, call: (id: string) => Promise<unknown>): Cancellable<T> {
  const guarded = useApp((app) => app.guarded);
  return { ...pending, cancel: (id) => void guarded(() => call(id)).then(pending.reload) };
}

const loadReminders = () => api.Reminders();
const cancelReminder = (id: string) => api.CancelReminder(id);
const loadSends = () => api.ScheduledSends();
const cancelSend = (id: string) => api.CancelScheduledSend(id);

// Reminders load again when mail changes; scheduled sends only on show and after a cancel.
export function useReminders(): Cancellable<Reminder> {
  return useCancellable(usePending(loadReminders, true), cancelReminder);
}

export function useScheduledSends(): Cancellable<ScheduledSend> {
  return useCancellable(usePending(loadSends, false), cancelSend);
}
