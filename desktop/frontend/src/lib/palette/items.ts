import type { ConversationView } from "@/lib/bridge/types";
import type { Command } from "@/lib/commands";
import type { ConversationList } from "@/lib/mail/conversation-list";
import { matchCommands } from "./match";

export const MAIL_RESULTS = 5;
export const MAIL_MIN_QUERY = 2;

export interface MailResults {
  query: string;
  list: ConversationList;
  conversations: ConversationView[];
}

export type PaletteItem =
  | { kind: "command"; command: Command; heading?: string }
  | { kind: "search"; query: string }
  | { kind: "mail"; conversation: ConversationView; list: ConversationList; query: string; heading?: string };

// Results for another query than the one typed are left out rather than shown under the wrong words.
export function paletteItems(commands: readonly Command[], query: string, mail: MailResults | null): PaletteItem[] {
  const items: PaletteItem[] = [];
  let lastGroup: string | null = null;
  for (const command of matchCommands(commands, query)) {
    const heading = !query && command.group !== lastGroup ? command.group : undefined;
    lastGroup = command.group;
    items.push({ kind: "command", command, heading });
  }
  if (query) items.push({ kind: "search", query });
  if (query.length >= MAIL_MIN_QUERY && mail && mail.query === query) {
    mail.conversations
      .slice(0, MAIL_RESULTS)
      .forEach((conversation, i) =>
        items.push({ kind: "mail", conversation, list: mail.list, query, heading: i === 0 ? "Mail" : undefined }),
      );
  }
  return items;
}

export function itemKey(item: PaletteItem): string {
  if (item.kind === "command") return `command:${item.command.id}`;
  if (item.kind === "search") return "search";
  return `mail:${item.conversation.id}`;
}

// Stops at either end rather than wrapping.
export function stepHighlight(index: number, count: number, step: 1 | -1): number {
  if (count === 0) return 0;
  return Math.min(count - 1, Math.max(0, index + step));
}
