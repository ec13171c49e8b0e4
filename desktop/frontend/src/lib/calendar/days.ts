// Which days the calendar shows and which events it loads for them, in the desktop's time zone.

import { addDays, startOfDay } from "@/lib/format";

export type Span = 1 | 3 | 7;

export const SPANS: readonly { days: Span; label: string; key: string }[] = [
  { days: 1, label: "Day", key: "d" },
  { days: 3, label: "3 days", key: "3" },
  { days: 7, label: "Week", key: "w" },
];

export function spanTooltip(span: { label: string; key: string }): string {
  return `${span.label} (${span.key.toUpperCase()})`;
}

export function visibleDays(selected: Date, span: Span): Date[] {
  const day = startOfDay(selected);
  const first = span === 7 ? addDays(day, -day.getDay()) : day;
  return Array.from({ length: span }, (_, i) => addDays(first, i));
}

export interface DayRange {
  from: Date;
  to: Date;
}

// Anchored on the month rather than the week, so paging a few weeks stays inside one load.
export function loadRange(firstVisible: Date): DayRange {
  const monthStart = new Date(firstVisible.getFullYear(), firstVisible.getMonth(), 1);
  return { from: addDays(monthStart, -7), to: addDays(monthStart, 45) };
}

export function rangeCovers(range: DayRange | null, days: readonly Date[]): boolean {
  if (!range || days.length === 0) return false;
  const first = days[0];
  const end = addDays(days[days.length - 1], 1);
  return range.from.getTime() <= first.getTime() && end.getTime() <= range.to.getTime();
}

export interface LoadedState {
  range: DayRange | null;
  refresh: number;
  changeCount: number;
}

export function needsLoad(loaded: LoadedState, days: readonly Date[], refresh: number, changeCount: number): boolean {
  return !rangeCovers(loaded.range, days) || loaded.refresh !== refresh || loaded.changeCount !== changeCount;
}

export function moveSelected(selected: Date, span: Span, direction: 1 | -1): Date {
  return addDays(startOfDay(selected), span * direction);
}

// Six whole weeks, so the picker keeps its height from month to month.
export function monthGrid(month: Date): Date[] {
  const first = new Date(month.getFullYear(), month.getMonth(), 1);
  const start = addDays(first, -first.getDay());
  return Array.from({ length: 42 }, (_, i) => addDays(start, i));
}

export function sameDay(a: Date, b: Date): boolean {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}

export interface Timed {
  start_at: string;
  end_at: string;
}

export function onDay(event: Timed, day: Date): boolean {
  const start = startOfDay(day);
  // The next day's own start: where a zone skips midnight, a day begins at 1:00 and the next one still at 0:00.
  const end = new Date(start.getFullYear(), start.getMonth(), start.getDate() + 1).getTime();
  return Date.parse(event.start_at) < end && Date.parse(event.end_at) > start.getTime();
}
