// Where timed events sit in a day column: overlapping events share the width in columns.

import { addDays, startOfDay } from "@/lib/format";

export const HOUR_PX = 56;
export const DAY_PX = HOUR_PX * 24;
const MIN_HEIGHT = 20;

export interface Placeable {
  start_at: string;
  end_at: string;
}

export interface Placed<E> {
  event: E;
  column: number;
  columns: number;
  top: number;
  height: number;
  // Fractions of the column's width; the 2-px gaps are applied when drawn.
  left: number;
  width: number;
  shortEvent: boolean;
}

// Wall-clock minutes since midnight, so a 23- or 25-hour day still lines up with the hour labels.
export type MinutesOfDay = (d: Date) => number;
export const localMinutes: MinutesOfDay = (d) => d.getHours() * 60 + d.getMinutes() + d.getSeconds() / 60;

export function placeTimedEvents<E extends Placeable>(
  events: readonly E[],
  day: Date,
  minutesOfDay: MinutesOfDay = localMinutes,
): Placed<E>[] {
  const dayStart = startOfDay(day).getTime();
  const dayEnd = addDays(startOfDay(day), 1).getTime();
  const ordered = [...events].sort((a, b) =>
    a.start_at < b.start_at ? -1 : a.start_at > b.start_at ? 1 : a.end_at > b.end_at ? -1 : a.end_at < b.end_at ? 1 : 0,
  );

  const placed: Placed<E>[] = [];
  let cluster: Placed<E>[] = [];
  let columnEnds: number[] = [];
  let greatestEnd = -Infinity;
  const close = () => {
    const count = Math.max(1, columnEnds.length);
    for (const p of cluster) {
      p.columns = count;
      p.left = p.column / count;
      p.width = 1 / count;
    }
    cluster = [];
    columnEnds = [];
  };

  for (const event of ordered) {
    const start = Date.parse(event.start_at);
    const end = Date.parse(event.end_at);
    if (start >= greatestEnd) close();
    let column = columnEnds.findIndex((columnEnd) => columnEnd <= start);
    if (column < 0) {
      column = columnEnds.length;
      columnEnds.push(end);
    } else {
      columnEnds[column] = end;
    }
    greatestEnd = Math.max(greatestEnd, end);

    const from = start <= dayStart ? 0 : minutesOfDay(new Date(start));
    const to = end >= dayEnd ? 24 * 60 : minutesOfDay(new Date(end));
    const p: Placed<E> = {
      event,
      column,
      columns: 1,
      top: (from * HOUR_PX) / 60,
      height: Math.max(MIN_HEIGHT, ((to - from) / 60) * HOUR_PX - 2),
      left: 0,
      width: 1,
      shortEvent: end - start < 45 * 60_000,
    };
    cluster.push(p);
    placed.push(p);
  }
  close();
  return placed;
}

// Scroll so the hour before now is at the top, without running past the evening.
export function initialScroll(now: Date): number {
  return Math.min(16, Math.max(0, now.getHours() - 1)) * HOUR_PX;
}

export function nowLineTop(now: Date, minutesOfDay: MinutesOfDay = localMinutes): number {
  return (minutesOfDay(now) * HOUR_PX) / 60 - 3.5;
}
