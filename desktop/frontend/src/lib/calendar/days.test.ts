import { describe, expect, it } from "vitest";
import { loadRange, monthGrid, moveSelected, needsLoad, onDay, spanTooltip, SPANS, visibleDays } from "./days";
import { toInputValue } from "@/lib/format";

const d = (text: string) => new Date(`${text}T00:00`);
const texts = (days: Date[]) => days.map((day) => toInputValue(day, true));

describe("visible days", () => {
  it.each([
    // 2026-12-16 is a Wednesday.
    [
      7,
      "2026-12-16",
      ["2026-12-13", "2026-12-14", "2026-12-15", "2026-12-16", "2026-12-17", "2026-12-18", "2026-12-19"],
    ],
    [
      7,
      "2026-12-13",
      ["2026-12-13", "2026-12-14", "2026-12-15", "2026-12-16", "2026-12-17", "2026-12-18", "2026-12-19"],
    ],
    [3, "2026-12-31", ["2026-12-31", "2027-01-01", "2027-01-02"]],
    [1, "2026-12-16", ["2026-12-16"]],
  ] as const)("a span of %i from %s", (span, selected, expected) => {
    expect(texts(visibleDays(new Date(`${selected}T15:30`), span))).toEqual(expected);
  });

  it.each([
    [7, -1, "2026-12-09"],
    [3, 1, "2026-12-19"],
    [1, -1, "2026-12-15"],
  ] as const)("moving a span of %i by %i", (span, direction, expected) => {
    expect(toInputValue(moveSelected(d("2026-12-16"), span, direction), true)).toBe(expected);
  });

  it("labels each span with its key in upper case", () => {
    expect(SPANS.map(spanTooltip)).toEqual(["Day (D)", "3 days (3)", "Week (W)"]);
  });
});

describe("loading", () => {
  it("anchors the range on the month of the first visible day", () => {
    // The week of 2026-11-29 begins in November although most of it is December.
    const range = loadRange(visibleDays(d("2026-12-02"), 7)[0]);
    expect(texts([range.from, range.to])).toEqual(["2026-10-25", "2026-12-16"]);
  });

  const loaded = { range: loadRange(d("2026-12-01")), refresh: 2, changeCount: 5 };
  it.each([
    ["a week inside the range", "2026-12-09", 2, 5, false],
    ["the next week still inside", "2026-12-14", 2, 5, false],
    ["a week running past the end", "2027-01-13", 2, 5, true],
    ["a week before the start", "2026-11-22", 2, 5, true],
    ["a saved event", "2026-12-09", 3, 5, true],
    ["a change from the back end", "2026-12-09", 2, 6, true],
  ] as const)("%s", (_, selected, refresh, changeCount, expected) => {
    expect(needsLoad(loaded, visibleDays(d(selected), 7), refresh, changeCount)).toBe(expected);
  });

  it("loads when nothing has been loaded", () => {
    expect(needsLoad({ range: null, refresh: 0, changeCount: 0 }, [d("2026-12-09")], 0, 0)).toBe(true);
  });
});

describe("month grid", () => {
  it.each([
    ["2026-12-20", "2026-11-29", "2027-01-09"],
    // A month that begins on a Sunday starts the grid on its first day.
    ["2026-11-03", "2026-11-01", "2026-12-12"],
  ])("for %s runs six weeks from %s to %s", (month, first, last) => {
    const grid = monthGrid(d(month));
    expect(grid).toHaveLength(42);
    expect(texts([grid[0], grid[41]])).toEqual([first, last]);
    expect(new Set(texts(grid)).size).toBe(42);
  });
});

describe("an event's days", () => {
  const late = { start_at: new Date(2026, 11, 16, 23).toISOString(), end_at: new Date(2026, 11, 17, 1).toISOString() };
  const ending = { start_at: new Date(2026, 11, 16, 9).toISOString(), end_at: new Date(2026, 11, 17).toISOString() };
  it.each([
    [late, "2026-12-16", true],
    [late, "2026-12-17", true],
    [late, "2026-12-18", false],
    [ending, "2026-12-16", true],
    // Ending exactly at midnight leaves the next day alone.
    [ending, "2026-12-17", false],
  ])("%j on %s: %s", (event, day, expected) => {
    expect(onDay(event, d(day))).toBe(expected);
  });
});
