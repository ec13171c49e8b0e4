import { api } from "@/lib/bridge/api";
import type { AppState } from "@/lib/bridge/types";
import { loadMainLayout } from "./load-main-layout";

// The first State is asked while the application's own scripts still load, not after.
let early: Promise<AppState> | null = null;

export function prefetchState() {
  if (early || typeof window === "undefined") return;
  early = api.State();
  // A signed-in start fetches the main layout while the page hydrates.
  early.then((s) => s.current && loadMainLayout()).catch(() => undefined);
}

export function takeEarlyState(): Promise<AppState> | null {
  const p = early;
  early = null;
  return p;
}
