"use client";

import { tabStrip } from "@/lib/mail/list-view";
import { type MailView, viewKey, viewTitle } from "@/lib/mail/view";
import { cn } from "@/lib/utils";
import { useApp } from "@/state/app-context";

// The inbox and its splits share one strip of tabs; other views show their title.
export function MailHeader({ view, tabs }: { view: MailView; tabs: boolean }) {
  if (!tabs) return <h1 className="truncate text-lead font-semibold">{viewTitle(view)}</h1>;
  return <TabStrip view={view} />;
}

function TabStrip({ view }: { view: MailView }) {
  const mailboxes = useApp((app) => app.mailboxes);
  const splits = useApp((app) => app.splits);
  const setMailView = useApp((app) => app.setMailView);
  const current = viewKey(view);
  return (
    <div role="tablist" aria-label="Inbox and splits" className="flex min-w-0 items-center gap-1 overflow-x-auto">
      {tabStrip(mailboxes, splits).map((entry) => {
        const key = viewKey(entry.view);
        const selected = key === current;
        return (
          <button
            key={key}
            type="button"
            role="tab"
            aria-selected={selected}
            onClick={() => setMailView(entry.view)}
            className={cn(
              "flex h-7 shrink-0 items-center gap-1.5 rounded-md px-2.5 text-body text-muted-text outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring/50",
              selected && "bg-accent font-medium text-foreground",
            )}
          >
            {viewTitle(entry.view)}
            {entry.count > 0 && <span className="text-small text-muted-text tabular-nums">{entry.count}</span>}
          </button>
        );
      })}
    </div>
  );
}
