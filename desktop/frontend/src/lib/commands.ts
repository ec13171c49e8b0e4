import type { ReactNode } from "react";
import { useEffect, useId } from "react";

export const COMMAND_GROUPS = ["Conversation", "Calendar", "Go to", "Anywhere", "Accounts"] as const;
export type CommandGroup = (typeof COMMAND_GROUPS)[number];

export interface Command {
  id: string;
  title: string;
  group: CommandGroup;
  // A key description (see lib/keys), shown as the platform writes it.
  shortcut?: string;
  icon?: ReactNode;
  keywords?: string;
  run: () => void;
}

// Map keeps insertion order, and updating an entry keeps its place: registration order survives updates.
const registry = new Map<string, readonly Command[]>();

export function registerCommands(owner: string, commands: readonly Command[]) {
  registry.set(owner, commands);
}

export function unregisterCommands(owner: string) {
  registry.delete(owner);
}

export function readCommands(): Command[] {
  return [...registry.values()].flat();
}

declare global {
  interface Window {
    __zemBench?: { registerCommands?: typeof registerCommands };
  }
}

// Benchmarks fill the registry from outside by setting this object before the page's scripts run; no page sets
// it, so a shipped page exposes nothing.
if (typeof window !== "undefined" && window.__zemBench) window.__zemBench.registerCommands = registerCommands;

export function useCommands(commands: readonly Command[], enabled = true) {
  const owner = useId();

  // Setting an owner already in the map keeps its place, so a view's newer list stays where it first stood.
  useEffect(() => {
    if (enabled) registerCommands(owner, commands);
  }, [owner, enabled, commands]);

  useEffect(() => {
    if (!enabled) return;
    return () => unregisterCommands(owner);
  }, [owner, enabled]);
}
