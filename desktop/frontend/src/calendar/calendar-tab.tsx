"use client";

import { Plus } from "lucide-react";
import { useCallback, useEffect, useMemo, useState } from "react";
import { Button } from "@/components/ui/button";
import { useLatest } from "@/hooks/use-latest";
import { useShortcuts } from "@/hooks/use-shortcuts";
import type { CalendarEvent } from "@/lib/bridge/generated";
import { dayIndex } from "@/lib/calendar/day-index";
import { moveSelected, type Span, visibleDays } from "@/lib/calendar/days";
import { type Command, useCommands } from "@/lib/commands";
import { startOfDay } from "@/lib/format";
import { CalendarHeader } from "./calendar-header";
import { EventDetails } from "./event-details";
import { type Editing, EventEditor } from "./event-editor";
import { MonthPicker } from "./month-picker";
import { newEventRequest, takeNewEventRequest } from "./new-event-request";
import { TimeGrid } from "./time-grid";
import { useCalendarEvents } from "./use-calendar-events";

const monthTitle = new Intl.DateTimeFormat(undefined, { month: "long", year: "numeric" });

// What the editor works on: a new event on a day, or an existing one.
export interface CalendarTabProps {
  // False while another tab is in front: the tab stays as it was, its keys, commands and loads off.
  shown?: boolean;
}

export function CalendarTab({ shown = true }: CalendarTabProps) {
  const [selected, setSelected] = useState(() => startOfDay(new Date()));
  const [span, setSpan] = useState<Span>(7);
  const [refresh, setRefresh] = useState(0);
  const [details, setDetails] = useState<CalendarEvent | null>(null);
  const [editing, setEditing] = useState<Editing | null>(null);
  const days = useMemo(() => visibleDays(selected, span), [selected, span]);
  const { events, error } = useCalendarEvents(days, refresh, shown);
  const todayTime = startOfDay(new Date()).getTime();
  const today = useMemo(() => new Date(todayTime), [todayTime]);
  // Reads the span when used, so the header's buttons keep one handler across span switches.
  const spanNow = useLatest(span);

  const move = useCallback(
    (direction: 1 | -1) => setSelected((day) => moveSelected(day, spanNow.current, direction)),
    [spanNow],
  );
  const goToday = useCallback(() => setSelected(startOfDay(new Date())), []);
  const newEvent = useCallback(() => setEditing({ kind: "new", day: selected }), [selected]);
  const changed = useCallback(() => setRefresh((n) => n + 1), []);

  // The dialogs lie over the whole window, so leaving the tab closes them, as it did when the tab went away.
  if (!shown && (details || editing)) {
    setDetails(null);
    setEditing(null);
  }
  // The tab is kept while hidden for speed, but comes back as if built afresh: today, a week, today's month.
  const [visit, setVisit] = useState({ shown, count: 0 });
  if (visit.shown !== shown) {
    setVisit({ shown, count: visit.count + (shown ? 1 : 0) });
    if (shown) {
      setSelected(startOfDay(new Date()));
      setSpan(7);
    }
  }

  useEffect(() => {
    const take = () => {
      if (takeNewEventRequest()) setEditing({ kind: "new", day: selected });
    };
    take();
    return newEventRequest.subscribe(take);
  }, [selected]);

  useShortcuts(
    {
      t: goToday,
      ArrowLeft: () => move(-1),
      k: () => move(-1),
      ArrowRight: () => move(1),
      j: () => move(1),
      n: newEvent,
      d: () => setSpan(1),
      "3": () => setSpan(3),
      w: () => setSpan(7),
    },
    shown,
  );

  const commands = useMemo<Command[]>(
    () => [
      {
        id: "calendar-new",
        title: "New event",
        group: "Calendar",
        shortcut: "N",
        keywords: "meeting create",
        run: newEvent,
      },
      { id: "calendar-today", title: "Today", group: "Calendar", shortcut: "T", run: goToday },
      {
        id: "calendar-forward",
        title: "Forward",
        group: "Calendar",
        shortcut: "ArrowRight",
        keywords: "next",
        run: () => move(1),
      },
      {
        id: "calendar-back",
        title: "Back",
        group: "Calendar",
        shortcut: "ArrowLeft",
        keywords: "previous",
        run: () => move(-1),
      },
      { id: "calendar-day", title: "Day view", group: "Calendar", shortcut: "D", run: () => setSpan(1) },
      { id: "calendar-3day", title: "3-day view", group: "Calendar", shortcut: "3", run: () => setSpan(3) },
      { id: "calendar-week", title: "Week view", group: "Calendar", shortcut: "W", run: () => setSpan(7) },
    ],
    [newEvent, goToday, move],
  );
  useCommands(commands, shown);

  const hasEvents = useCallback((day: Date) => dayIndex(events).has(day), [events]);

  return (
    <div className="flex h-full">
      <aside className="flex w-[15rem] shrink-0 flex-col border-r border-border">
        <div className="drag h-[52px] shrink-0" />
        <MonthPicker
          key={visit.count}
          selected={selected}
          visible={days}
          today={today}
          hasEvents={hasEvents}
          onSelect={setSelected}
        />
        <div className="p-3">
          <Button className="w-full" onClick={newEvent}>
            <Plus className="size-4" aria-hidden />
            New event
          </Button>
        </div>
      </aside>
      <section className="flex min-w-0 flex-1 flex-col" aria-label="Calendar">
        <CalendarHeader
          title={monthTitle.format(days[0])}
          error={error}
          span={span}
          onMove={move}
          onToday={goToday}
          onSpan={setSpan}
        />
        <TimeGrid days={days} events={events} onOpen={setDetails} />
      </section>
      {details && (
        <EventDetails
          listed={details}
          onClose={() => setDetails(null)}
          onEdit={(event) => {
            setDetails(null);
            setEditing({ kind: "existing", event });
          }}
          onDeleted={changed}
        />
      )}
      {editing && <EventEditor editing={editing} onClose={() => setEditing(null)} onSaved={changed} />}
    </div>
  );
}
