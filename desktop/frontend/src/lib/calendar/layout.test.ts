import { describe, expect, it } from "vitest";
import { initialScroll, nowLineTop, placeTimedEvents } from "./layout";

const day = new Date(2026, 11, 16);
const at = (h: number, m = 0, date = 16) => new Date(2026, 11, date, h, m).toISOString();
const ev = (id: string, start: string, end: string) => ({ id, start_at: start, end_at: end });
const summary = (placed: ReturnType<typeof placeTimedEvents<ReturnType<typeof ev>>>) =>
  Object.fromEntries(placed.map((p) => [p.event.id, [p.column, p.columns]]));

describe("columns", () => {
  it("shares a cluster's width and reuses a freed column; a later start opens a new cluster", () => {
    const placed = placeTimedEvents(
      [ev("c", at(11), at(11, 30)), ev("d", at(12), at(13)), ev("a", at(10), at(11)), ev("b", at(10, 30), at(12))],
      day,
    );
    expect(summary(placed)).toEqual({ a: [0, 2], b: [1, 2], c: [0, 2], d: [0, 1] });
    const c = placed.find((p) => p.event.id === "c")!;
    expect([c.left, c.width]).toEqual([0, 0.5]);
    const d = placed.find((p) => p.event.id === "d")!;
    expect([d.left, d.width]).toEqual([0, 1]);
  });

  it("puts the longer of two equal starts first", () => {
    const placed = placeTimedEvents([ev("short", at(9), at(10)), ev("long", at(9), at(12))], day);
    expect(summary(placed)).toEqual({ long: [0, 2], short: [1, 2] });
  });

  it("lets back-to-back events keep full width", () => {
    const placed = placeTimedEvents([ev("a", at(9), at(10)), ev("b", at(10), at(11))], day);
    expect(summary(placed)).toEqual({ a: [0, 1], b: [0, 1] });
  });
});

describe("geometry", () => {
  it.each([
    ["a morning hour", at(10), at(11), 560, 54, false],
    ["half an hour, kept readable", at(10), at(10, 30), 560, 26, true],
    ["ten minutes, raised to the least height", at(10), at(10, 10), 560, 20, true],
    ["from the evening before, clipped at midnight", at(23, 0, 15), at(1), 0, 54, false],
    ["into the next day, clipped at midnight", at(23), at(1, 0, 17), 1288, 54, false],
  ])("%s", (_, start, end, top, height, shortEvent) => {
    const [p] = placeTimedEvents([ev("x", start, end)], day);
    expect(p.top).toBeCloseTo(top);
    expect(p.height).toBeCloseTo(height);
    expect(p.shortEvent).toBe(shortEvent);
  });

  // New York's clock changes: 8 March 2026 lasts 23 hours (2:00 jumps to 3:00), 1 November 25 (2:00 falls to 1:00).
  const SPRING = Date.UTC(2026, 2, 8, 7);
  const FALL = Date.UTC(2026, 10, 1, 6);
  const newYork = (d: Date) => {
    const offset = d.getTime() >= SPRING && d.getTime() < FALL ? -4 : -5;
    const local = new Date(d.getTime() + offset * 3_600_000);
    return local.getUTCHours() * 60 + local.getUTCMinutes();
  };

  it.each([
    // Ten o'clock is nine hours after that midnight, yet belongs at the ten o'clock line.
    ["the 23-hour day", Date.UTC(2026, 2, 8, 14)],
    // Ten o'clock is eleven hours after that midnight.
    ["the 25-hour day", Date.UTC(2026, 10, 1, 15)],
  ])("lines up with the wall clock on %s", (_, start) => {
    const event = ev("x", new Date(start).toISOString(), new Date(start + 3_600_000).toISOString());
    const [p] = placeTimedEvents([event], new Date(start), newYork);
    expect(p.top).toBeCloseTo(560);
    expect(p.height).toBeCloseTo(54);
  });
});

describe("scrolling and the current time", () => {
  it.each([
    [0, 0],
    [1, 0],
    [9, 448],
    [17, 896],
    [23, 896],
  ])("at %i o'clock the grid starts at %i px", (hour, px) => {
    expect(initialScroll(new Date(2026, 11, 16, hour, 40))).toBe(px);
  });

  it("draws the line at the minutes since midnight", () => {
    expect(nowLineTop(new Date(2026, 11, 16, 13, 30))).toBeCloseTo(752.5);
  });
});
