// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  addDays,
  daysBetween,
  formatFullDate,
  formatListDate,
  formatSize,
  formatWhen,
  fromInputValue,
  toInputValue,
} from "./format";

const L = "en-US";

describe("formatSize", () => {
  it.each([
    [0, "0 bytes"],
    [1, "1 bytes"],
    [1023, "1023 bytes"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [10 * 1024 - 60, "9.9 KB"],
    [10240, "10 KB"],
    [1048575, "1024 KB"],
    [1048576, "1.0 MB"],
    [5 * 1024 ** 3, "5.0 GB"],
    [2048 * 1024 ** 3, "2048 GB"],
  ])("%d bytes reads %s", (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });
});

describe("formatListDate", () => {
  const now = new Date(2025, 2, 12, 15, 30); // Wednesday, Mar 12 2025

  it("is empty without a time", () => {
    expect(formatListDate(null, now, L)).toBe("");
    expect(formatListDate(undefined, now, L)).toBe("");
    expect(formatListDate("", now, L)).toBe("");
  });

  it.each([
    ["earlier today", new Date(2025, 2, 12, 9, 7), "9:07 AM"],
    ["later today", new Date(2025, 2, 12, 22, 45), "10:45 PM"],
    ["yesterday", new Date(2025, 2, 11, 23, 59), "Tue"],
    ["six days ago", new Date(2025, 2, 6, 8, 0), "Thu"],
    ["a week ago", new Date(2025, 2, 5, 8, 0), "Mar 5"],
    ["next week, same year", new Date(2025, 2, 19, 8, 0), "Mar 19"],
    ["tomorrow, still a future date", new Date(2025, 2, 13, 8, 0), "Mar 13"],
    ["last year", new Date(2024, 11, 31, 8, 0), "Dec 31, 2024"],
  ])("%s", (_, when, text) => {
    expect(formatListDate(when, now, L)).toBe(text);
  });

  it("reads RFC 3339 text", () => {
    const when = new Date(2025, 2, 12, 9, 7);
    expect(formatListDate(when.toISOString(), now, L)).toBe("9:07 AM");
  });
  // Formatters are kept between calls: each locale must still get its own.
  it.each([
    ["de-DE", new Date(2025, 2, 12, 21, 7), "21:07"],
    ["en-US", new Date(2025, 2, 12, 21, 7), "9:07 PM"],
    ["de-DE", new Date(2025, 2, 5, 8, 0), "5. März"],
    ["en-US", new Date(2025, 2, 5, 8, 0), "Mar 5"],
    ["fr-FR", new Date(2025, 2, 11, 8, 0), "mar."],
    ["en-US", new Date(2025, 2, 11, 8, 0), "Tue"],
  ])("in %s, %s reads %s", (locale, when, text) => {
    expect(formatListDate(when, now, locale)).toBe(text);
  });
});

describe("formatWhen and formatFullDate", () => {
  const now = new Date(2025, 2, 12, 23, 30);

  it.each([
    ["today", new Date(2025, 2, 12, 23, 45), "Today, 11:45 PM"],
    ["tomorrow just after midnight", new Date(2025, 2, 13, 0, 5), "Tomorrow, 12:05 AM"],
    ["the day after", new Date(2025, 2, 14, 9, 0), "Fri, Mar 14, 9:00 AM"],
    ["yesterday", new Date(2025, 2, 11, 9, 0), "Tue, Mar 11, 9:00 AM"],
  ])("%s", (_, when, text) => {
    expect(formatWhen(when, now, L)).toBe(text);
  });

  it("formatFullDate is empty for no time", () => {
    expect(formatFullDate(null, L)).toBe("");
    expect(formatFullDate("not a date", L)).toBe("");
  });
});

describe("day arithmetic", () => {
  it("adds days keeping hour and minute and dropping seconds", () => {
    const d = addDays(new Date(2025, 0, 31, 9, 7, 42, 500), 1);
    expect([d.getMonth(), d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds()]).toEqual([1, 1, 9, 7, 0]);
  });

  it("counts days by their starts", () => {
    expect(daysBetween(new Date(2025, 2, 12, 23, 59), new Date(2025, 2, 13, 0, 1))).toBe(1);
    expect(daysBetween(new Date(2025, 2, 13, 0, 1), new Date(2025, 2, 12, 23, 59))).toBe(-1);
    expect(daysBetween(new Date(2025, 0, 1), new Date(2025, 11, 31))).toBe(364);
  });
});

describe("input values", () => {
  const d = new Date(2025, 2, 5, 9, 7, 30);

  it("writes date and local date-time forms", () => {
    expect(toInputValue(d, true)).toBe("2025-03-05");
    expect(toInputValue(d, false)).toBe("2025-03-05T09:07");
  });

  it("reads them back as local times", () => {
    expect(fromInputValue("2025-03-05")).toEqual(new Date(2025, 2, 5));
    expect(fromInputValue("2025-03-05T09:07")).toEqual(new Date(2025, 2, 5, 9, 7));
    expect(fromInputValue(toInputValue(d, false))).toEqual(new Date(2025, 2, 5, 9, 7));
  });

  it.each(["", "tomorrow", "2025-13-01", "2025-02-30", "2025-03-05T25:00", "2025-03-05 09:07"])(
    "%j is no time",
    (text) => {
      expect(fromInputValue(text)).toBeNull();
    },
  );
});
