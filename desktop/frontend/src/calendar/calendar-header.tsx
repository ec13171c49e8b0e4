"use client";

import { ChevronLeft, ChevronRight } from "lucide-react";
import { memo } from "react";
import { Button } from "@/components/ui/button";
import { IconButton } from "@/components/ui/icon-button";
import { Tooltip } from "@/components/ui/tooltip";
import { type Span, SPANS, spanTooltip } from "@/lib/calendar/days";
import { cn } from "@/lib/utils";

export interface CalendarHeaderProps {
  title: string;
  error: string;
  span: Span;
  onMove: (direction: 1 | -1) => void;
  onToday: () => void;
  onSpan: (span: Span) => void;
}

// Memoised down to each control, so events arriving or a span switch render only the buttons whose state
// changed: each carries a tooltip, whose set-up is most of what rendering the header costs.
export const CalendarHeader = memo(function CalendarHeader({
  title,
  error,
  span,
  onMove,
  onToday,
  onSpan,
}: CalendarHeaderProps) {
  return (
    <header className="drag flex h-[52px] shrink-0 items-center gap-2 px-4">
      <h1 className="text-lead font-semibold">{title}</h1>
      <Navigation onMove={onMove} onToday={onToday} />
      {error && (
        <span role="alert" className="truncate text-meta text-destructive">
          {error}
        </span>
      )}
      <div className="no-drag ml-auto flex rounded-md bg-secondary p-0.5" role="group" aria-label="Span">
        {SPANS.map((s) => (
          <SpanButton key={s.days} span={s} pressed={span === s.days} onSpan={onSpan} />
        ))}
      </div>
    </header>
  );
});

const Navigation = memo(function Navigation({ onMove, onToday }: Pick<CalendarHeaderProps, "onMove" | "onToday">) {
  return (
    <div className="no-drag flex items-center gap-1">
      <IconButton label="Back" hint="ArrowLeft" onClick={() => onMove(-1)}>
        <ChevronLeft />
      </IconButton>
      <IconButton label="Forward" hint="ArrowRight" onClick={() => onMove(1)}>
        <ChevronRight />
      </IconButton>
      <Button variant="outline" size="sm" onClick={onToday}>
        Today
      </Button>
    </div>
  );
});

interface SpanButtonProps {
  span: (typeof SPANS)[number];
  pressed: boolean;
  onSpan: (span: Span) => void;
}

const SpanButton = memo(function SpanButton({ span, pressed, onSpan }: SpanButtonProps) {
  return (
    <Tooltip content={spanTooltip(span)}>
      <button
        type="button"
        aria-pressed={pressed}
        onClick={() => onSpan(span.days)}
        className={cn(
          "h-7 rounded px-2.5 text-meta text-muted-text outline-none focus-visible:ring-2 focus-visible:ring-ring/50",
          pressed && "bg-background font-medium text-foreground shadow-sm",
        )}
      >
        {span.label}
      </button>
    </Tooltip>
  );
});
