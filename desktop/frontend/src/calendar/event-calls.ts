import { useEffect, useState } from "react";
import { api } from "@/lib/bridge/api";
import type { CalendarEvent, NewEvent } from "@/lib/bridge/generated";

// Creates the event, or with an id replaces that one; yields a warning to show, or empty text.
export async function saveEvent(id: string | null, record: NewEvent): Promise<string> {
  if (id !== null) return api.UpdateEvent(id, record);
  await api.CreateEvent(record);
  return "";
}

export const deleteEvent = (id: string) => api.DeleteEvent(id);

export const newMeetingLink = () => api.NewVaskLink();

export const openMeeting = (url: string) => api.OpenURL(url);

// The whole record of a listed event, or null until it came; a failure leaves it null.
export function useFullEvent(id: string): CalendarEvent | null {
  const [full, setFull] = useState<{ id: string; event: CalendarEvent } | null>(null);
  useEffect(() => {
    let current = true;
    api.Event(id).then(
      (answer) => {
        if (current && answer) setFull({ id, event: answer });
      },
      () => {},
    );
    return () => {
      current = false;
    };
  }, [id]);
  return full?.id === id ? full.event : null;
}
