"use client";

import { type ComponentType, useEffect, useState } from "react";

// Parts of the page that the first screen does not show (other tabs, closed dialogs, the reader) are chunks of
// their own, so a start compiles and runs only what it draws. Each is fetched when it is first wanted, or once
// the page has been idle a while after the module defining it ran, so that it is at hand when it is wanted.
const IDLE_DELAY_MS = 1500;

// After a pause long enough for the first inbox rows, then when nothing else waits to run.
function whenIdle(task: () => void) {
  setTimeout(() => {
    if (typeof requestIdleCallback === "function") requestIdleCallback(task, { timeout: 1000 });
    else task();
  }, IDLE_DELAY_MS);
}

interface DeferredOptions<P> {
  // Whether the part must be drawn now (a dialog opened, a tab shown); a hook, called on every render.
  // Without it, being rendered is being wanted.
  useWanted?: (props: P) => boolean;
}

export function deferred<P extends object>(
  load: () => Promise<ComponentType<P>>,
  { useWanted = () => true }: DeferredOptions<P> = {},
) {
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<ComponentType<P>> | null = null;
  // One fetch, shared; a failed one is asked again the next time.
  const fetchPart = () => {
    loading ??= load().then(
      (c) => (loaded = c),
      (err: unknown) => {
        loading = null;
        throw err;
      },
    );
    return loading;
  };
  if (typeof window !== "undefined") whenIdle(() => void fetchPart().catch(() => undefined));

  function Deferred(props: P) {
    const wanted = useWanted(props);
    const [, setHere] = useState(loaded !== null);
    const [failure, setFailure] = useState<{ error: unknown } | null>(null);
    useEffect(() => {
      if (loaded || !wanted) return;
      let live = true;
      fetchPart().then(
        () => live && setHere(true),
        (error: unknown) => live && setFailure({ error }),
      );
      return () => {
        live = false;
      };
    }, [wanted]);
    if (failure) throw failure.error;
    const Part = loaded;
    return Part ? <Part {...props} /> : null;
  }
  return Deferred;
}
