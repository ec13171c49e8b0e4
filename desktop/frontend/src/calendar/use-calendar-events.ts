import { useLayoutEffect, useRef, useState } from "react";
import { api } from "@/lib/bridge/api";
import type { CalendarEvent } from "@/lib/bridge/generated";
import { type LoadedState, loadRange, needsLoad } from "@/lib/calendar/days";
import { errorText } from "@/lib/errors";
import { useApp } from "@/shell/app-context";

const NONE: CalendarEvent[] = [];
const NOTHING: LoadedState = { range: null, refresh: -1, changeCount: -1 };

export function useCalendarEvents(days: readonly Date[], refresh: number) {
  const changeCount = useApp((app) => app.changeCount);
  const [events, setEvents] = useState<CalendarEvent[]>(NONE);
  const [error, setError] = useState("");
  // What the last call asked for, answered or not, so a render while it runs does not ask again.
  const asked = useRef<LoadedState>(NOTHING);
  const answered = useRef<LoadedState>(NOTHING);
  const latest = useRef(0);
  const first = days[0].getTime();
  const last = days[days.length - 1].getTime();

  // Asked before the tab's first paint rather than after it, so the events come a frame sooner.
  useLayoutEffect(() => {
    const visible = [new Date(first), new Date(last)];
    if (!needsLoad(asked.current, visible, refresh, changeCount)) return;
    const state = { range: loadRange(visible[0]), refresh, changeCount };
    asked.current = state;
    const ticket = ++latest.current;
    api.Events(state.range.from.toISOString(), state.range.to.toISOString()).then(
      (answer) => {
        if (ticket !== latest.current) return;
        answered.current = state;
        setEvents(answer ?? NONE);
        setError("");
      },
      (err) => {
        if (ticket !== latest.current) return;
        asked.current = answered.current;
        setError(errorText(err));
      },
    );
  }, [first, last, refresh, changeCount]);

  return { events, error };
}
