"use client";

import { useEffect, useMemo, useRef, useState } from "react";
import type { CalendarEvent } from "@/lib/bridge/generated";
import { onDay, sameDay } from "@/lib/calendar/days";
import { DAY_PX, HOUR_PX, initialScroll, nowLineTop, placeTimedEvents } from "@/lib/calendar/layout";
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

export function TimeGrid({ days, events, onOpen }: TimeGridProps) {
  const now = useNow();
  const scroller = useRef<HTMLDivElement>(null);
  const compact = days.length > 3;
  const allDay = useMemo(() => days.map((day) => events.filter((e) => e.all_day && onDay(e, day))), [days, events]);
  const timed = useMemo(
    () =>
      days.map((day) =>
        placeTimedEvents(
          events.filter((e) => !e.all_day && onDay(e, day)),
          day,
        ),
      ),
    [days, events],
  );

  useEffect(() => {
    if (scroller.current) scroller.current.scrollTop = initialScroll(new Date());
  }, []);

  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div className="flex shrink-0 border-b border-border">
        <div className="w-[3.5rem] shrink-0" />
        {days.map((day) => {
          const isToday = sameDay(day, now);
          return (
            <div key={day.getTime()} className="flex flex-1 items-center justify-center gap-1.5 py-2 text-[12.5px]">
              <span className={cn("text-muted-text", isToday && "font-medium text-brand")}>{weekday.format(day)}</span>
              <span
                className={cn(
                  "flex size-7 items-center justify-center rounded-full text-[14px] font-medium",
                  isToday && "bg-brand text-white",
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
          <div className="w-[3.5rem] shrink-0 pr-2 text-right text-[11px] text-muted-text">all-day</div>
          {allDay.map((list, i) => (
            <div key={days[i].getTime()} className="flex min-w-0 flex-1 flex-col gap-0.5 px-0.5">
              {list.map((event) => (
                <EventChip key={event.id} event={event} compact onOpen={onOpen} />
              ))}
            </div>
          ))}
        </div>
      )}
      <div ref={scroller} className="min-h-0 flex-1 overflow-y-auto" data-testid="time-grid">
        <div className="relative flex" style={{ height: DAY_PX }}>
          <div className="relative w-[3.5rem] shrink-0" aria-hidden>
            {HOURS.map((hour) => (
              <span
                key={hour}
                className="absolute right-2 -translate-y-1/2 text-[11px] text-muted-text"
                style={{ top: hour * HOUR_PX }}
              >
                {hourLabel(hour)}
              </span>
            ))}
          </div>
          {days.map((day, i) => (
            <div
              key={day.getTime()}
              className="relative flex-1 border-l border-border"
              style={{
                backgroundImage: `repeating-linear-gradient(to bottom, transparent 0, transparent ${HOUR_PX - 1}px, var(--color-border) ${HOUR_PX - 1}px, var(--color-border) ${HOUR_PX}px)`,
              }}
            >
              {timed[i].map((p) => (
                <EventChip
                  key={p.event.id}
                  event={p.event}
                  compact={compact}
                  shortEvent={p.shortEvent}
                  onOpen={onOpen}
                  className="absolute"
                  style={{
                    top: p.top,
                    height: p.height,
                    left: `calc(${p.left * 100}% + 2px)`,
                    width: `calc(${p.width * 100}% - 4px)`,
                  }}
                />
              ))}
              {sameDay(day, now) && (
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
          ))}
        </div>
      </div>
    </div>
  );
}
