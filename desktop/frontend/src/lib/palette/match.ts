import { COMMAND_GROUPS, type Command } from "@/lib/commands";

function words(text: string): string[] {
  return text.split(/[^a-z0-9_]+/).filter(Boolean);
}

// 3: the title starts with the query; 2: every part of the query starts some word; 1: the title contains it.
export function scoreCommand(command: Pick<Command, "title" | "keywords">, query: string): number {
  const q = query.toLowerCase();
  if (!q) return 1;
  const title = command.title.toLowerCase();
  const known = words(`${title} ${(command.keywords ?? "").toLowerCase()}`);
  const parts = q.split(/\s+/).filter(Boolean);
  if (parts.every((part) => known.some((w) => w.startsWith(part)))) return title.startsWith(q) ? 3 : 2;
  return title.includes(q) ? 1 : 0;
}

// Sort is stable, so commands of one score and group keep the order they were registered in.
export function matchCommands<C extends Pick<Command, "title" | "keywords" | "group">>(
  commands: readonly C[],
  query: string,
): C[] {
  return commands
    .map((command) => ({ command, score: scoreCommand(command, query) }))
    .filter((m) => m.score > 0)
    .sort(
      (a, b) => b.score - a.score || COMMAND_GROUPS.indexOf(a.command.group) - COMMAND_GROUPS.indexOf(b.command.group),
    )
    .map((m) => m.command);
}
