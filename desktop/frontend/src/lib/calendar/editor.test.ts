import { describe, expect, it } from "vitest";
import type { CalendarEvent } from "@/lib/bridge/generated";
import {
  canSave,
  colorIdOf,
  convertAllDay,
  type EditorValues,
  existingEventValues,
  moveStart,
  newEventValues,
  toNewEvent,
} from "./editor";
import { MEETING_BASE_URL } from "./meeting";

const local = (y: number, mo: number, d: number, h = 0, mi = 0) => new Date(y, mo - 1, d, h, mi);

describe("a new event", () => {
  it.each([
    ["today in the morning", local(2026, 12, 16), local(2026, 12, 16, 8, 20), "2026-12-16T09:00", "2026-12-16T10:00"],
    ["today in the afternoon", local(2026, 12, 16), local(2026, 12, 16, 14, 5), "2026-12-16T15:00", "2026-12-16T16:00"],
    [
      "today late in the evening",
      local(2026, 12, 16),
      local(2026, 12, 16, 23, 30),
      "2026-12-16T23:00",
      "2026-12-17T00:00",
    ],
    ["another day", local(2026, 12, 18), local(2026, 12, 16, 14, 5), "2026-12-18T09:00", "2026-12-18T10:00"],
  ])("%s", (_, day, now, start, end) => {
    expect(newEventValues(day, now)).toMatchObject({ start, end, allDay: false, color: "blue", title: "" });
  });
});

const stored = (over: Partial<CalendarEvent>): CalendarEvent => ({
  id: "e1",
  title: "Planning",
  start_at: local(2026, 12, 16, 10).toISOString(),
  end_at: local(2026, 12, 16, 11).toISOString(),
  all_day: false,
  ...over,
});

describe("an existing event", () => {
  it("starts from its local times, colour and notes without the join line", () => {
    const values = existingEventValues(
      stored({
        color: "#e11d48",
        location: `${MEETING_BASE_URL}/abc-defg-hij`,
        description: `Bring numbers\nJoin with Vask: ${MEETING_BASE_URL}/abc-defg-hij\n`,
        invitees: [{ email: "ana@example.com", rsvp: "yes" }],
      }),
    );
    expect(values).toMatchObject({
      start: "2026-12-16T10:00",
      end: "2026-12-16T11:00",
      color: "rose",
      notes: "Bring numbers",
      invitees: [{ email: "ana@example.com", name: "" }],
    });
  });

  it.each([
    ["one day", local(2026, 12, 16), local(2026, 12, 17), "2026-12-16", "2026-12-16"],
    ["three days", local(2026, 12, 16), local(2026, 12, 19), "2026-12-16", "2026-12-18"],
    ["no length", local(2026, 12, 16), local(2026, 12, 16), "2026-12-16", "2026-12-16"],
  ])("all-day over %s is edited as its first and last dates", (_, start, end, first, last) => {
    const values = existingEventValues(
      stored({ all_day: true, start_at: start.toISOString(), end_at: end.toISOString() }),
    );
    expect([values.start, values.end]).toEqual([first, last]);
  });

  it("saves an unchanged one-day event as that one day", () => {
    const start = local(2026, 12, 16).toISOString();
    const end = local(2026, 12, 17).toISOString();
    const record = toNewEvent(existingEventValues(stored({ all_day: true, start_at: start, end_at: end })), false);
    expect(record).toMatchObject({ start_at: start, end_at: end, all_day: true });
  });

  it.each([
    ["blue", "blue"],
    ["#7c3aed", "violet"],
    ["#7C3AED", "violet"],
    ["#123456", ""],
    ["", ""],
  ])("colour %j is the entry %j", (value, id) => {
    expect(colorIdOf(value)).toBe(id);
  });
});

const base: EditorValues = {
  title: "Review",
  allDay: false,
  start: "2026-12-16T10:00",
  end: "2026-12-16T11:30",
  location: "",
  invitees: [],
  color: "blue",
  notes: "",
};

describe("editing times", () => {
  it("converts between dates and times both ways", () => {
    const allDay = convertAllDay(base, true);
    expect([allDay.start, allDay.end]).toEqual(["2026-12-16", "2026-12-16"]);
    const timed = convertAllDay(allDay, false);
    expect(timed.allDay).toBe(false);
    expect(canSave(timed)).toBe(true);
    expect(timed.start.startsWith("2026-12-16T")).toBe(true);
  });

  it.each([
    ["a later start", base, "2026-12-16T14:00", "2026-12-16T15:30"],
    ["an earlier day", base, "2026-12-15T10:00", "2026-12-15T11:30"],
    ["all-day dates", { ...base, allDay: true, start: "2026-12-16", end: "2026-12-18" }, "2026-12-20", "2026-12-22"],
  ])("moving the start moves the end: %s", (_, values, start, end) => {
    expect(moveStart(values, start).end).toBe(end);
  });

  it.each([
    ["a complete event", base, true],
    ["a blank title", { ...base, title: "   " }, false],
    ["an end before the start", { ...base, end: "2026-12-16T09:00" }, false],
    ["an unreadable start", { ...base, start: "" }, false],
    ["an end equal to the start", { ...base, end: base.start }, true],
  ])("%s can be saved: %s", (_, values, expected) => {
    expect(canSave(values)).toBe(expected);
  });
});

describe("the record sent", () => {
  const ana = { email: "ana@example.com", name: "Ana" };
  it.each([
    ["a new event with invitees", { invitees: [ana] }, true, true],
    ["a new event alone", {}, true, false],
    ["an existing event with invitees", { invitees: [ana] }, false, false],
  ])("%s sends invitations: %s", (_, over, isNew, sends) => {
    expect(toNewEvent({ ...base, ...over }, isNew)?.send_invites).toBe(sends);
  });

  it("trims the title and location and sends all-day events to the start of the next day", () => {
    const record = toNewEvent(
      {
        ...base,
        title: "  Offsite ",
        location: " Hall ",
        allDay: true,
        start: "2026-12-16",
        end: "2026-12-17",
        color: "",
      },
      true,
    );
    expect(record).toEqual({
      title: "Offsite",
      start_at: local(2026, 12, 16).toISOString(),
      end_at: local(2026, 12, 18).toISOString(),
      all_day: true,
      location: "Hall",
      description: "",
      color: "",
      invitees: [],
      send_invites: false,
    });
  });
});
