// Dates and sizes as the interface prints them, in the page's locale and local time.

type When = Date | string | number | null | undefined;

function toDate(value: When): Date | null {
  if (value === null || value === undefined || value === "") return null;
  const d = value instanceof Date ? value : new Date(value);
  return Number.isNaN(d.getTime()) ? null : d;
}

export function startOfDay(d: Date): Date {
  return new Date(d.getFullYear(), d.getMonth(), d.getDate());
}

// Keeps the hour and minute across daylight-saving changes and drops the seconds.
export function addDays(d: Date, days: number): Date {
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + days, d.getHours(), d.getMinutes());
}

const DAY_MS = 86_400_000;

// Rounded, because a day across a daylight-saving change is 23 or 25 hours long.
export function daysBetween(from: Date, to: Date): number {
  return Math.round((startOfDay(to).getTime() - startOfDay(from).getTime()) / DAY_MS);
}

// Building a formatter costs far more than using one, and a long list formats a date per row.
const formatters = new Map<string, Intl.DateTimeFormat>();

const STYLES = {
  time: { hour: "numeric", minute: "2-digit" },
  weekday: { weekday: "short" },
  monthDay: { month: "short", day: "numeric" },
  monthDayYear: { month: "short", day: "numeric", year: "numeric" },
  full: { weekday: "short", month: "short", day: "numeric", hour: "numeric", minute: "2-digit" },
} satisfies Record<string, Intl.DateTimeFormatOptions>;

function format(d: Date, style: keyof typeof STYLES, locale: string | undefined): string {
  const key = `${style} ${locale ?? ""}`;
  let f = formatters.get(key);
  if (!f) {
    f = new Intl.DateTimeFormat(locale, STYLES[style]);
    formatters.set(key, f);
  }
  return f.format(d);
}

export function formatTimeOfDay(d: Date, locale?: string): string {
  return format(d, "time", locale);
}

export function formatListDate(value: When, now: Date = new Date(), locale?: string): string {
  const d = toDate(value);
  if (!d) return "";
  const days = daysBetween(d, now);
  if (days === 0) return formatTimeOfDay(d, locale);
  if (days >= 1 && days <= 6) return format(d, "weekday", locale);
  return format(d, d.getFullYear() === now.getFullYear() ? "monthDay" : "monthDayYear", locale);
}

export function formatFullDate(value: When, locale?: string): string {
  const d = toDate(value);
  if (!d) return "";
  return format(d, "full", locale);
}

export function formatWhen(value: When, now: Date = new Date(), locale?: string): string {
  const d = toDate(value);
  if (!d) return "";
  const days = daysBetween(now, d);
  if (days === 0) return `Today, ${formatTimeOfDay(d, locale)}`;
  if (days === 1) return `Tomorrow, ${formatTimeOfDay(d, locale)}`;
  return formatFullDate(d, locale);
}

const UNITS = ["KB", "MB", "GB"];

export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} bytes`;
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit++;
  }
  const shown = value < 10 ? value.toFixed(1) : String(Math.round(value));
  return `${shown} ${UNITS[unit]}`;
}

const pad = (n: number) => String(n).padStart(2, "0");

export function toInputValue(d: Date, dateOnly: boolean): string {
  const date = `${String(d.getFullYear()).padStart(4, "0")}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
  if (dateOnly) return date;
  return `${date}T${pad(d.getHours())}:${pad(d.getMinutes())}`;
}

const DATE_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;
const DATE_TIME = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?$/;

// Read by hand: Date's own parser takes a bare date as UTC, but these fields mean local time.
export function fromInputValue(text: string): Date | null {
  if (text === "") return null;
  if (text.length <= 10) {
    const m = DATE_ONLY.exec(text);
    if (!m) return null;
    return validLocal(+m[1], +m[2], +m[3], 0, 0, 0, 0);
  }
  const m = DATE_TIME.exec(text);
  if (!m) return null;
  return validLocal(+m[1], +m[2], +m[3], +m[4], +m[5], m[6] ? +m[6] : 0, m[7] ? +m[7].padEnd(3, "0") : 0);
}

function validLocal(y: number, mo: number, d: number, h: number, mi: number, s: number, ms: number): Date | null {
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return null;
  const date = new Date(y, mo - 1, d, h, mi, s, ms);
  date.setFullYear(y);
  if (date.getMonth() !== mo - 1 || date.getDate() !== d) return null;
  return date;
}
