import { describe, expect, it } from "vitest";
import { DayIndex, dayIndex } from "./day-index";
import { onDay } from "./days";
import { placeTimedEvents } from "./layout";

const at = (date: number, h = 0, m = 0, month = 11) => new Date(2026, month, date, h, m).toISOString();
const ev = (id: string, start_at: string, end_at: string, all_day = false) => ({ id, start_at, end_at, all_day });

// Everything the grid meets: overlaps, several days, all-day, zero length, at midnight, reversed, unreadable,
// and one longer than the index lists day by day.
const events = [
  ev("meeting", at(16, 10), at(16, 11)),
  ev("overlap", at(16, 10, 30), at(16, 12)),
  ev("overnight", at(16, 23), at(17, 1)),
  ev("three days", at(15, 9), at(17, 17)),
  ev("holiday", at(16), at(17), true),
  ev("trip", at(14), at(18), true),
  ev("instant", at(17, 9), at(17, 9)),
  ev("instant at midnight", at(18), at(18)),
  ev("ends at midnight", at(18, 22), at(19)),
  ev("reversed", at(19, 12), at(19, 10)),
  ev("unreadable", "soon", at(19, 10)),
  ev("sabbatical", at(1, 0, 0, 0), at(1, 0, 0, 24), true),
  ev("late", at(16, 18), at(16, 19)),
];
const days = Array.from({ length: 9 }, (_, i) => new Date(2026, 11, 13 + i));
const ids = (list: readonly { id: string }[]) => list.map((e) => e.id);
const label = (day: Date) => day.toDateString();

describe("day index", () => {
  const index = new DayIndex(events);

  it.each(days.map((day) => [label(day), day]))("%s holds the events the day's own test accepts", (_, day) => {
    const on = events.filter((e) => onDay(e, day));
    expect(index.has(day)).toBe(on.length > 0);
    expect(ids(index.allDay(day))).toEqual(ids(on.filter((e) => e.all_day)));
    expect(index.placed(day)).toEqual(
      placeTimedEvents(
        on.filter((e) => !e.all_day),
        day,
      ),
    );
  });

  it("lists a day's events in the loaded order, long ones among them", () => {
    expect(ids(index.allDay(new Date(2026, 11, 16)))).toEqual(["holiday", "trip", "sabbatical"]);
    expect(index.has(new Date(2027, 5, 1))).toBe(true);
    expect(index.has(new Date(2028, 5, 1))).toBe(false);
  });

  it("places a day once and hands the same placement back", () => {
    const day = new Date(2026, 11, 16);
    const placed = index.placed(day);
    expect(placed.length).toBeGreaterThan(0);
    expect(index.placed(new Date(2026, 11, 16, 15))).toBe(placed);
    expect(index.allDay(new Date(2026, 11, 16, 8))).toBe(index.allDay(day));
  });

  it("is built once per loaded list", () => {
    const first = dayIndex(events);
    expect(dayIndex(events)).toBe(first);
    expect(dayIndex([...events])).not.toBe(first);
  });
});
