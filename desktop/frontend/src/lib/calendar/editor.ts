// The event editor's values and the record it sends. Times are held as the input fields' texts.

import type { CalendarEvent, NewEvent, NewInvitee } from "@/lib/bridge/generated";
import { COLORS } from "@/lib/colors";
import { addDays, fromInputValue, startOfDay, toInputValue } from "@/lib/format";
import { notesWithoutJoinLines } from "./meeting";
import { sameDay } from "./days";

export interface EditorValues {
  title: string;
  allDay: boolean;
  start: string;
  end: string;
  location: string;
  invitees: NewInvitee[];
  color: string;
  notes: string;
}

export function newEventValues(day: Date, now: Date): EditorValues {
  const hour = sameDay(day, now) ? Math.min(23, now.getHours() + 1) : 9;
  const start = new Date(day.getFullYear(), day.getMonth(), day.getDate(), hour);
  const end = new Date(start.getTime() + 3_600_000);
  return {
    title: "",
    allDay: false,
    start: toInputValue(start, false),
    end: toInputValue(end, false),
    location: "",
    invitees: [],
    color: "blue",
    notes: "",
  };
}

export function colorIdOf(value: string | undefined): string {
  if (!value) return "";
  const lower = value.toLowerCase();
  return COLORS.find((c) => c.id === value || c.color.toLowerCase() === lower)?.id ?? "";
}

export function existingEventValues(event: CalendarEvent): EditorValues {
  const start = new Date(event.start_at);
  const end = new Date(event.end_at);
  let startText: string;
  let endText: string;
  if (event.all_day) {
    // The stored end is the start of the day after the last day.
    const last = end.getTime() > start.getTime() ? addDays(startOfDay(end), -1) : start;
    startText = toInputValue(start, true);
    endText = toInputValue(last.getTime() < start.getTime() ? start : last, true);
  } else {
    startText = toInputValue(start, false);
    endText = toInputValue(end, false);
  }
  return {
    title: event.title,
    allDay: event.all_day,
    start: startText,
    end: endText,
    location: event.location ?? "",
    invitees: (event.invitees ?? []).map((i) => ({ name: i.name ?? "", email: i.email })),
    color: colorIdOf(event.color),
    notes: notesWithoutJoinLines(event.description),
  };
}

// Switching to all-day keeps the dates; switching back gives the times a new event would start with.
export function convertAllDay(values: EditorValues, allDay: boolean): EditorValues {
  if (values.allDay === allDay) return values;
  const start = fromInputValue(values.start);
  const end = fromInputValue(values.end);
  if (!start || !end) return { ...values, allDay, start: "", end: "" };
  if (allDay) return { ...values, allDay, start: toInputValue(start, true), end: toInputValue(end, true) };
  const timedStart = new Date(start.getFullYear(), start.getMonth(), start.getDate(), 9);
  const timedEnd = new Date(end.getFullYear(), end.getMonth(), end.getDate(), 10);
  return { ...values, allDay, start: toInputValue(timedStart, false), end: toInputValue(timedEnd, false) };
}

// A new start carries the end along by the same amount, keeping the event's length.
export function moveStart(values: EditorValues, start: string): EditorValues {
  const before = fromInputValue(values.start);
  const after = fromInputValue(start);
  const end = fromInputValue(values.end);
  if (!before || !after || !end) return { ...values, start };
  if (values.allDay) {
    const days = Math.round((startOfDay(after).getTime() - startOfDay(before).getTime()) / 86_400_000);
    return { ...values, start, end: toInputValue(addDays(end, days), true) };
  }
  return { ...values, start, end: toInputValue(new Date(end.getTime() + after.getTime() - before.getTime()), false) };
}

export function endBeforeStart(values: EditorValues): boolean {
  const start = fromInputValue(values.start);
  const end = fromInputValue(values.end);
  return !!start && !!end && end.getTime() < start.getTime();
}

export function canSave(values: EditorValues): boolean {
  return (
    values.title.trim() !== "" &&
    fromInputValue(values.start) !== null &&
    fromInputValue(values.end) !== null &&
    !endBeforeStart(values)
  );
}

// Only a new event emails its invitees; guests added later are put on the event quietly.
export function toNewEvent(values: EditorValues, isNew: boolean): NewEvent | null {
  const start = fromInputValue(values.start);
  const end = fromInputValue(values.end);
  if (!start || !end) return null;
  const from = values.allDay ? startOfDay(start) : start;
  const to = values.allDay ? addDays(startOfDay(end), 1) : end;
  return {
    title: values.title.trim(),
    start_at: from.toISOString(),
    end_at: to.toISOString(),
    all_day: values.allDay,
    location: values.location.trim(),
    description: values.notes,
    color: values.color,
    invitees: values.invitees,
    send_invites: isNew && values.invitees.length > 0,
  };
}
