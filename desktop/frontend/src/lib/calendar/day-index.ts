// The loaded events by the local days they touch, built once per loaded list: the month picker's dots and each
// column of the grid look their day up instead of going over every event, and a day's placement is kept, so
// switching spans inside the loaded range places nothing again.
//
//   const index = dayIndex(events);
//   index.has(day); index.allDay(day); index.placed(day);

import { startOfDay } from "@/lib/format";
import { onDay } from "./days";
import { type Placed, placeTimedEvents } from "./layout";

export interface Indexable {
  start_at: string;
  end_at: string;
  all_day: boolean;
}

// An event longer than this is checked against each day asked for instead of being listed under every one.
const LISTED_DAYS = 400;

function keyOf(year: number, month: number, date: number): number {
  return (year * 12 + month) * 32 + date;
}

function dayKey(day: Date): number {
  return keyOf(day.getFullYear(), day.getMonth(), day.getDate());
}

export class DayIndex<E extends Indexable> {
  // Positions in the loaded list, ascending, so a day's events keep the list's order.
  private readonly byDay = new Map<number, number[]>();
  private readonly long: number[] = [];
  private readonly allDayOf = new Map<number, E[]>();
  private readonly placedOf = new Map<number, Placed<E>[]>();

  constructor(readonly events: readonly E[]) {
    events.forEach((event, i) => {
      const start = Date.parse(event.start_at);
      const end = Date.parse(event.end_at);
      if (Number.isNaN(start) || Number.isNaN(end)) return;
      const first = startOfDay(new Date(start));
      const days: number[] = [];
      // Each day from the start's own one that begins before the end: exactly the days `onDay` accepts.
      for (let n = 0; ; n++) {
        const day = new Date(first.getFullYear(), first.getMonth(), first.getDate() + n);
        if (day.getTime() >= end) break;
        if (n === LISTED_DAYS) {
          this.long.push(i);
          return;
        }
        days.push(dayKey(day));
      }
      for (const key of days) {
        const list = this.byDay.get(key);
        if (list) list.push(i);
        else this.byDay.set(key, [i]);
      }
    });
  }

  has(day: Date): boolean {
    return this.positions(day).length > 0;
  }

  allDay(day: Date): readonly E[] {
    const key = dayKey(day);
    let list = this.allDayOf.get(key);
    if (!list) {
      list = this.on(day).filter((e) => e.all_day);
      this.allDayOf.set(key, list);
    }
    return list;
  }

  placed(day: Date): readonly Placed<E>[] {
    const key = dayKey(day);
    let list = this.placedOf.get(key);
    if (!list) {
      list = placeTimedEvents(
        this.on(day).filter((e) => !e.all_day),
        day,
      );
      this.placedOf.set(key, list);
    }
    return list;
  }

  private on(day: Date): E[] {
    return this.positions(day).map((i) => this.events[i]);
  }

  private positions(day: Date): number[] {
    const listed = this.byDay.get(dayKey(day)) ?? [];
    if (this.long.length === 0) return listed;
    const long = this.long.filter((i) => onDay(this.events[i], day));
    if (long.length === 0) return listed;
    return [...listed, ...long].sort((a, b) => a - b);
  }
}

const indexes = new WeakMap<readonly Indexable[], DayIndex<Indexable>>();

// One index per loaded list, shared by everything that shows that list.
export function dayIndex<E extends Indexable>(events: readonly E[]): DayIndex<E> {
  let index = indexes.get(events) as DayIndex<E> | undefined;
  if (!index) {
    index = new DayIndex(events);
    indexes.set(events, index as DayIndex<Indexable>);
  }
  return index;
}
