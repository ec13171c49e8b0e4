import type { ReactNode } from "react";
import { useEffect, useId, useRef } from "react";

export const COMMAND_GROUPS = ["Conversation", "Calendar", "Go to", "Anywhere", "Accounts"] as const;
export type CommandGroup = (typeof COMMAND_GROUPS)[number];

export interface Command {
  id: string;
  title: string;
  group: CommandGroup;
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

export function useCommands(commands: readonly Command[], enabled = true) {
  const owner = useId();
  const latest = useRef(commands);
  latest.current = commands;

  useEffect(() => {
    if (!enabled) return;
    registerCommands(owner, latest.current);
    return () => unregisterCommands(owner);
  }, [owner, enabled]);

  useEffect(() => {
    if (enabled && registry.has(owner)) registerCommands(owner, commands);
  });
}
