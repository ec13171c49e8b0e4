import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "@/lib/errors";
import { useApp } from "@/shell/app-context";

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
