import { MAILBOX } from "@/lib/bridge/generated";
import type { Command } from "@/lib/commands";
import type { MailLabel, Mailbox } from "@/lib/bridge/types";
import { type MailView, viewKey, viewTitle } from "./view";

export type NavIcon = "inbox" | "split" | "star" | "clock" | "calendar-clock" | "folder" | "tag";

export interface NavEntry {
  view: MailView;
  icon: NavIcon;
  // Shown when not zero.
  count: number;
  keywords: string;
  // A label's own colour for its tag.
  color?: string;
}

export interface NavGroup {
  heading?: string;
  entries: NavEntry[];
}

export const STARRED_VIEW: MailView = { kind: "search", query: "is:starred", title: "Starred" };

const FOLDERS = [MAILBOX.sent, MAILBOX.archive, MAILBOX.drafts, MAILBOX.junk, MAILBOX.trash];

// The sidebar's mail views in their four groups; the labels group only when there are plain labels.
export function navigation(
  mailboxes: readonly Mailbox[],
  splits: readonly MailLabel[],
  plainLabels: readonly MailLabel[],
): NavGroup[] {
  const unseen = mailboxes.find((m) => m.name === MAILBOX.inbox)?.unseen ?? 0;
  const labelView = (l: MailLabel): MailView => ({ kind: "label", id: l.id, name: l.name });
  const groups: NavGroup[] = [
    {
      entries: [
        { view: { kind: "inbox" }, icon: "inbox", count: unseen, keywords: "folder" },
        ...splits.map((l): NavEntry => ({ view: labelView(l), icon: "split", count: l.unread, keywords: "split" })),
        { view: STARRED_VIEW, icon: "star", count: 0, keywords: "folder" },
      ],
    },
    {
      entries: [
        { view: { kind: "reminders" }, icon: "clock", count: 0, keywords: "remind snoozed" },
        { view: { kind: "scheduled" }, icon: "calendar-clock", count: 0, keywords: "send later" },
      ],
    },
    {
      entries: FOLDERS.map((name): NavEntry => ({
        view: { kind: "folder", name },
        icon: "folder",
        count: 0,
        keywords: "folder",
      })),
    },
  ];
  if (plainLabels.length > 0) {
    groups.push({
      heading: "Labels",
      entries: plainLabels.map((l) => ({
        view: labelView(l),
        icon: "tag",
        count: l.unread,
        keywords: "label",
        color: l.color,
      })),
    });
  }
  return groups;
}

// Every sidebar entry is also a palette command.
export function goToCommands(groups: readonly NavGroup[], go: (view: MailView) => void): Command[] {
  return groups.flatMap((g) =>
    g.entries.map((e) => ({
      id: `go:${viewKey(e.view)}`,
      title: viewTitle(e.view),
      group: "Go to" as const,
      keywords: e.keywords,
      run: () => go(e.view),
    })),
  );
}
