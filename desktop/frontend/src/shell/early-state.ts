import { api } from "@/lib/bridge/api";
import type { AppState } from "@/lib/bridge/types";
import { prefetchInbox } from "@/lib/mail/early-inbox";
import { loadMainLayout } from "./load-main-layout";

// The first State is asked while the application's own scripts still load, not after.
let early: Promise<AppState> | null = null;

export function prefetchState() {
  if (early || typeof window === "undefined") return;
  // The start's milestones are marked for the window bench, which reports where a start's time goes.
  performance.mark("zem:state-asked");
  early = api.State();
  // A signed-in start fetches the main layout and the inbox's first page while the page hydrates.
  early
    .then((s) => {
      performance.mark("zem:state");
      if (!s.current) return;
      prefetchInbox(s.current.id);
      return loadMainLayout();
    })
    .catch(() => undefined);
}

export function takeEarlyState(): Promise<AppState> | null {
  const p = early;
  early = null;
  return p;
}
