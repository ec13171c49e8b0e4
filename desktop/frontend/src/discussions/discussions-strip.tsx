"use client";

import { Check, MessageSquare } from "lucide-react";
import { IconButton } from "@/components/ui/icon-button";
import { stripName } from "@/lib/discussions/strip";
import { formatListDate } from "@/lib/format";
import { cn } from "@/lib/utils";
import { useApp } from "@/state/app-context";
import { useStripEntries } from "./use-strip-entries";

// The discussions that want attention, above the inbox's rows.
export function DiscussionsStrip() {
  const setOpenDiscussion = useApp((app) => app.setOpenDiscussion);
  const { entries, done } = useStripEntries();

  if (entries.length === 0) return null;
  return (
    <ul aria-label="Team comments" className="border-b border-border bg-muted/60">
      {entries.map((e) => (
        <li key={e.id} className="group relative flex items-center">
          <button
            type="button"
            onClick={() => setOpenDiscussion(e.id)}
            className="flex h-10 min-w-0 flex-1 items-center gap-3 px-4 pr-24 text-left text-body outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring/50"
          >
            <span className="flex size-6 shrink-0 items-center justify-center rounded-full bg-primary/10 text-primary">
              <MessageSquare aria-hidden className="size-3.5" />
            </span>
            <span className={cn("w-44 shrink-0 truncate", e.unread ? "font-semibold" : "text-muted-text")}>
              {stripName(e)}
            </span>
            <span className="min-w-0 flex-1 truncate">
              <span className={cn(e.unread && "font-medium")}>{e.subject}</span>
              {e.latest_comment && <span className="text-muted-text"> — {e.latest_comment.body}</span>}
            </span>
          </button>
          <span className="pointer-events-none absolute right-4 text-small text-muted-text tabular-nums group-focus-within:invisible group-hover:invisible">
            {formatListDate(e.last_comment_at)}
          </span>
          <span className="invisible absolute right-3 group-focus-within:visible group-hover:visible">
            <IconButton label="Done" onClick={() => void done(e.id)}>
              <Check />
            </IconButton>
          </span>
        </li>
      ))}
    </ul>
  );
}
