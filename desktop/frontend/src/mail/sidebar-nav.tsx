"use client";

import { CalendarClock, Clock, Filter, Folder, Inbox, type LucideIcon, Star, Tag } from "lucide-react";
import { useMemo } from "react";
import { resolveColor } from "@/lib/colors";
import { useCommands } from "@/lib/commands";
import { goToCommands, type NavEntry, type NavIcon, navigation } from "@/lib/mail/navigation";
import { viewKey, viewTitle } from "@/lib/mail/view";
import { cn } from "@/lib/utils";
import { useApp } from "@/state/app-context";

const ICONS: Record<NavIcon, LucideIcon> = {
  inbox: Inbox,
  split: Filter,
  star: Star,
  clock: Clock,
  "calendar-clock": CalendarClock,
  folder: Folder,
  tag: Tag,
};

export function SidebarNav() {
  const mailboxes = useApp((app) => app.mailboxes);
  const splits = useApp((app) => app.splits);
  const plainLabels = useApp((app) => app.plainLabels);
  const setMailView = useApp((app) => app.setMailView);
  // Highlighted only while the Mail tab is shown.
  const current = useApp((app) => (app.tab === "mail" ? viewKey(app.mailView) : null));

  const groups = useMemo(() => navigation(mailboxes, splits, plainLabels), [mailboxes, splits, plainLabels]);
  useCommands(useMemo(() => goToCommands(groups, setMailView), [groups, setMailView]));

  return (
    <div className="flex flex-col gap-3 pb-3">
      {groups.map((group, i) => (
        <div key={group.heading ?? i} className="flex flex-col gap-px">
          {group.heading && (
            <h2 className="px-2 pb-1 text-caption font-medium tracking-wide text-muted-text uppercase">
              {group.heading}
            </h2>
          )}
          {group.entries.map((entry) => {
            const key = viewKey(entry.view);
            return (
              <NavButton key={key} entry={entry} current={key === current} onClick={() => setMailView(entry.view)} />
            );
          })}
        </div>
      ))}
    </div>
  );
}

function NavButton({ entry, current, onClick }: { entry: NavEntry; current: boolean; onClick: () => void }) {
  const Icon = ICONS[entry.icon];
  const color = resolveColor(entry.color);
  return (
    <button
      type="button"
      aria-current={current ? "page" : undefined}
      onClick={onClick}
      className={cn(
        "flex h-7 w-full items-center gap-2.5 rounded-md px-2 text-left text-body outline-none hover:bg-sidebar-accent focus-visible:ring-2 focus-visible:ring-ring/50",
        current && "bg-sidebar-accent font-medium text-foreground",
      )}
    >
      <Icon aria-hidden style={color ? { color } : undefined} className="size-4 shrink-0 text-muted-text" />
      <span className="min-w-0 flex-1 truncate">{viewTitle(entry.view)}</span>
      {entry.count > 0 && <span className="text-small text-muted-text tabular-nums">{entry.count}</span>}
    </button>
  );
}
