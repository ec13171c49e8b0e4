import { useLayoutEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { api } from "@/lib/bridge/api";
import type { CalendarEvent } from "@/lib/bridge/generated";
import { type LoadedState, loadRange, needsLoad } from "@/lib/calendar/days";
import { errorText } from "@/lib/errors";
import { useApp } from "@/state/app-context";

const NONE: CalendarEvent[] = [];
const NOTHING: LoadedState = { range: null, refresh: -1, changeCount: -1 };

// `shown` is false while another tab is in front: nothing is asked then, and coming back asks again, showing
// the events it had until the answer replaces them.
export function useCalendarEvents(days: readonly Date[], refresh: number, shown = true) {
  const changeCount = useApp((app) => app.changeCount);
  const [events, setEvents] = useState<CalendarEvent[]>(NONE);
  const [error, setError] = useState("");
  // What the last call asked for, answered or not, so a render while it runs does not ask again.
  const asked = useRef<LoadedState>(NOTHING);
  const answered = useRef<LoadedState>(NOTHING);
  const latest = useRef(0);
  const wasShown = useRef(shown);
  const first = days[0].getTime();
  const last = days[days.length - 1].getTime();
  // The first load is asked for as the tab starts rendering: its render and commit take about as long as the
  // answer, which then waits for neither.
  const [early] = useState(() => {
    const range = loadRange(days[0]);
    const answer = api.Events(range.from.toISOString(), range.to.toISOString());
    // Not taken up when the view moved before the first commit; its failure then concerns no one.
    answer.catch(() => undefined);
    const state: LoadedState = { range, refresh, changeCount };
    return { state, answer };
  });

  // Asked before the tab's first paint rather than after it, so the events come a frame sooner.
  useLayoutEffect(() => {
    if (!shown) {
      wasShown.current = false;
      return;
    }
    const returning = !wasShown.current;
    wasShown.current = true;
    const visible = [new Date(first), new Date(last)];
    if (!returning && !needsLoad(asked.current, visible, refresh, changeCount)) return;
    const state = { range: loadRange(visible[0]), refresh, changeCount };
    asked.current = state;
    const ticket = ++latest.current;
    const call =
      ticket === 1 && sameLoad(early.state, state)
        ? early.answer
        : api.Events(state.range.from.toISOString(), state.range.to.toISOString());
    call.then(
      (answer) => {
        if (ticket !== latest.current) return;
        answered.current = state;
        const loaded = answer ?? NONE;
        // Rendered at once: left to React's scheduler, the render waited for the browser's next frame after
        // the key that opened the tab, and the events were painted a frame later. An answer equal to the
        // events shown renders nothing.
        flushSync(() => {
          setEvents((now) => (sameEvents(now, loaded) ? now : loaded));
          setError("");
        });
      },
      (err) => {
        if (ticket !== latest.current) return;
        asked.current = answered.current;
        setError(errorText(err));
      },
    );
  }, [first, last, refresh, changeCount, early, shown]);

  return { events, error };
}

function sameLoad(a: LoadedState, b: LoadedState): boolean {
  return (
    a.refresh === b.refresh &&
    a.changeCount === b.changeCount &&
    a.range?.from.getTime() === b.range?.from.getTime() &&
    a.range?.to.getTime() === b.range?.to.getTime()
  );
}

function sameEvents(a: readonly CalendarEvent[], b: readonly CalendarEvent[]): boolean {
  return a === b || (a.length === b.length && JSON.stringify(a) === JSON.stringify(b));
}
