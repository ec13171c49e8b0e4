"use client";

import { memo, type RefObject, useEffect, useLayoutEffect, useRef, useState } from "react";
import type { CalendarEvent } from "@/lib/bridge/generated";
import { dayIndex } from "@/lib/calendar/day-index";
import { sameDay } from "@/lib/calendar/days";
import { DAY_PX, HOUR_PX, initialScroll, nowLineTop, type Placed } from "@/lib/calendar/layout";
import { cn } from "@/lib/utils";
import { EventChip } from "./event-chip";

const weekday = new Intl.DateTimeFormat(undefined, { weekday: "short" });
const hourFormat = new Intl.DateTimeFormat(undefined, { hour: "numeric" });
const HOURS = Array.from({ length: 23 }, (_, i) => i + 1);
const hourLabel = (hour: number) =>
  hourFormat
    .format(new Date(2000, 0, 1, hour))
    .replace(/\s+/g, "")
    .toLowerCase();
const HOUR_LINES = `repeating-linear-gradient(to bottom, transparent 0, transparent ${HOUR_PX - 1}px, var(--color-border) ${HOUR_PX - 1}px, var(--color-border) ${HOUR_PX}px)`;

function useNow(): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), 60_000);
    return () => clearInterval(timer);
  }, []);
  return now;
}

export interface TimeGridProps {
  days: readonly Date[];
  events: readonly CalendarEvent[];
  onOpen: (event: CalendarEvent) => void;
}

interface View {
  key: string;
  days: readonly Date[];
}

const viewKey = (days: readonly Date[]) => `${days[0].getTime()}+${days.length}`;

// The view left last stays in the page, transparent and inert on a layer of its own, so going back to it (week
// → day → week) builds, lays out and paints nothing again. Both fill the same box and keep their places in the
// page, so switching changes neither's layout.
export function TimeGrid({ days, events, onOpen }: TimeGridProps) {
  const now = useNow();
  // Where the hours are scrolled to, shared by the views so a switch keeps the hours in view.
  const scrollRef = useRef<number | null>(null);
  const key = viewKey(days);
  const [kept, setKept] = useState<{ shown: string; views: readonly View[] }>(() => ({
    shown: key,
    views: [{ key, days }],
  }));
  if (kept.shown !== key) {
    let views = kept.views;
    if (!views.some((v) => v.key === key)) {
      const view = { key, days };
      views = views.length < 2 ? [...views, view] : views.map((v) => (v.key === kept.shown ? v : view));
    }
    setKept({ shown: key, views });
  }

  return (
    <div className="relative min-h-0 flex-1">
      {kept.views.map((v) => (
        <GridView
          key={v.key}
          days={v.days}
          events={events}
          onOpen={onOpen}
          now={now}
          shown={v.key === key}
          scrollRef={scrollRef}
        />
      ))}
    </div>
  );
}

interface GridViewProps extends TimeGridProps {
  now: Date;
  shown: boolean;
  scrollRef: RefObject<number | null>;
}

const GridView = memo(function GridView({ days, events, onOpen, now, shown, scrollRef }: GridViewProps) {
  const root = useRef<HTMLDivElement>(null);
  const scroller = useRef<HTMLDivElement>(null);
  // This view's own position, so a view shown again is scrolled only when the other one moved meanwhile.
  const position = useRef<number | null>(null);
  const compact = days.length > 3;
  const index = dayIndex(events);
  const allDay = days.map((day) => index.allDay(day));

  useLayoutEffect(() => {
    const element = scroller.current;
    if (!shown) {
      // Hidden views take no focus (their chips leave the tab order), so one that had it gives it up.
      if (document.activeElement instanceof HTMLElement && root.current?.contains(document.activeElement)) {
        document.activeElement.blur();
      }
      return;
    }
    if (!element) return;
    scrollRef.current ??= initialScroll(new Date());
    if (position.current !== scrollRef.current) {
      element.scrollTop = scrollRef.current;
      position.current = scrollRef.current;
    }
  }, [shown, scrollRef]);

  return (
    <div
      ref={root}
      className={cn("absolute inset-0 flex flex-col will-change-[opacity]", shown ? "z-[1]" : "opacity-0")}
      aria-hidden={!shown || undefined}
    >
      <div className="flex shrink-0 border-b border-border">
        <div className="w-[3.5rem] shrink-0" />
        {days.map((day) => {
          const isToday = sameDay(day, now);
          return (
            <div key={day.getTime()} className="flex flex-1 items-center justify-center gap-1.5 py-2 text-meta">
              <span className={cn("text-muted-text", isToday && "font-medium text-brand")}>{weekday.format(day)}</span>
              <span
                className={cn(
                  "flex size-7 items-center justify-center rounded-full text-control font-medium",
                  isToday && "bg-primary text-primary-foreground",
                )}
              >
                {day.getDate()}
              </span>
            </div>
          );
        })}
      </div>
      {allDay.some((list) => list.length > 0) && (
        <div className="flex shrink-0 border-b border-border py-1">
          <div className="w-[3.5rem] shrink-0 pr-2 text-right text-tiny text-muted-text">all-day</div>
          {allDay.map((list, i) => (
            <div key={days[i].getTime()} className="flex min-w-0 flex-1 flex-col gap-0.5 px-0.5">
              {list.map((event) => (
                <EventChip key={event.id} event={event} compact focusable={shown} onOpen={onOpen} />
              ))}
            </div>
          ))}
        </div>
      )}
      <div
        ref={scroller}
        className="min-h-0 flex-1 overflow-y-auto"
        data-testid={shown ? "time-grid" : undefined}
        onScroll={(e) => {
          if (shown) position.current = scrollRef.current = e.currentTarget.scrollTop;
        }}
      >
        <div className="relative flex" style={{ height: DAY_PX }}>
          <HourLabels />
          {days.map((day) => (
            <DayColumn
              key={day.getTime()}
              placed={index.placed(day)}
              compact={compact}
              now={sameDay(day, now) ? now : null}
              focusable={shown}
              onOpen={onOpen}
            />
          ))}
        </div>
      </div>
    </div>
  );
});

interface DayColumnProps {
  placed: readonly Placed<CalendarEvent>[];
  compact: boolean;
  // Only today's column has the line, so the minute's tick renders that column alone.
  now: Date | null;
  focusable: boolean;
  onOpen: (event: CalendarEvent) => void;
}

// A day's placement is kept by the index, so a column whose day is still shown renders again only when the
// span's compactness or the time changes.
const DayColumn = memo(function DayColumn({ placed, compact, now, focusable, onOpen }: DayColumnProps) {
  return (
    <div className="relative flex-1 border-l border-border" style={{ backgroundImage: HOUR_LINES }}>
      {placed.map((p) => (
        <EventChip
          key={p.event.id}
          event={p.event}
          compact={compact}
          shortEvent={p.shortEvent}
          focusable={focusable}
          onOpen={onOpen}
          // Both sides as plain percentages and the 2-px gaps as margins: a calc() in an element's own style
          // makes the browser work its style out from scratch for each chip, about three times as slow.
          className="absolute mx-[2px]"
          style={{
            top: p.top,
            height: p.height,
            left: `${p.left * 100}%`,
            right: `${(1 - p.left - p.width) * 100}%`,
          }}
        />
      ))}
      {now && (
        <div
          className="pointer-events-none absolute inset-x-0 flex items-center"
          style={{ top: nowLineTop(now) }}
          data-testid="now-line"
        >
          <span className="-ml-1 size-[7px] rounded-full bg-now" />
          <span className="h-px flex-1 bg-now" />
        </div>
      )}
    </div>
  );
});

// The same for every view, so a span switch leaves it alone.
const HourLabels = memo(function HourLabels() {
  return (
    <div className="relative w-[3.5rem] shrink-0" aria-hidden>
      {HOURS.map((hour) => (
        <span
          key={hour}
          className="absolute right-2 -translate-y-1/2 text-tiny text-muted-text"
          style={{ top: hour * HOUR_PX }}
        >
          {hourLabel(hour)}
        </span>
      ))}
    </div>
  );
});
