"use client";

import type { CSSProperties } from "react";
import type { CalendarEvent } from "@/lib/bridge/generated";
import { resolveColor } from "@/lib/colors";
import { formatTimeOfDay } from "@/lib/format";
import { cn } from "@/lib/utils";

export function eventTitle(event: { title: string }): string {
  return event.title.trim() === "" ? "(No title)" : event.title;
}

export function eventColorStyle(color: string | undefined): CSSProperties | undefined {
  const resolved = resolveColor(color);
  if (!resolved) return undefined;
  // Pure colour text is too faint on its own tint at this size; a share of the page's text colour keeps it readable.
  return {
    color: `color-mix(in srgb, ${resolved} 65%, var(--color-foreground))`,
    borderColor: resolved,
    background: `color-mix(in srgb, ${resolved} 16%, var(--color-background))`,
  };
}

export interface EventChipProps {
  event: CalendarEvent;
  compact: boolean;
  shortEvent?: boolean;
  // False leaves the chip out of the tab order, for a view kept hidden.
  focusable?: boolean;
  style?: CSSProperties;
  className?: string;
  onOpen: (event: CalendarEvent) => void;
}

export function EventChip({ event, compact, shortEvent, focusable = true, style, className, onOpen }: EventChipProps) {
  const times = !event.all_day && !compact;
  const colors = eventColorStyle(event.color);
  return (
    <button
      type="button"
      tabIndex={focusable ? undefined : -1}
      onClick={() => onOpen(event)}
      style={{ ...colors, ...style }}
      className={cn(
        "flex min-w-0 overflow-hidden rounded-md border-l-[3px] px-1.5 py-0.5 text-left text-small leading-tight outline-none focus-visible:ring-2 focus-visible:ring-ring/50",
        !colors && "border-event-foreground bg-event text-event-foreground",
        shortEvent ? "flex-row items-baseline gap-1.5" : "flex-col",
        className,
      )}
    >
      <span className="truncate font-medium">{eventTitle(event)}</span>
      {times && (
        <span className="truncate opacity-80">
          {formatTimeOfDay(new Date(event.start_at))} – {formatTimeOfDay(new Date(event.end_at))}
        </span>
      )}
    </button>
  );
}
