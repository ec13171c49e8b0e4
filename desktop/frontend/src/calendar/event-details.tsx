"use client";

import { MapPin, Pencil, Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import { PersonAvatar } from "@/components/person-avatar";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogFooter, DialogTitle } from "@/components/ui/dialog";
import { Tooltip } from "@/components/ui/tooltip";
import type { CalendarEvent } from "@/lib/bridge/generated";
import { isMeetingLink } from "@/lib/calendar/meeting";
import { rsvpText } from "@/lib/calendar/rsvp";
import { resolveColor } from "@/lib/colors";
import { formatTimeOfDay } from "@/lib/format";
import { LinkedText } from "@/mail/reader/linked-text";
import { useApp } from "@/state/app-context";
import { deleteEvent, openMeeting, useFullEvent } from "./event-calls";
import { eventTitle } from "./event-chip";
import { MeetingMark } from "./meeting-mark";

const longDate = new Intl.DateTimeFormat(undefined, {
  weekday: "long",
  month: "long",
  day: "numeric",
  year: "numeric",
});
const startFormat = new Intl.DateTimeFormat(undefined, {
  weekday: "short",
  month: "short",
  day: "numeric",
  hour: "numeric",
  minute: "2-digit",
});

export function eventTimeText(event: CalendarEvent): string {
  const start = new Date(event.start_at);
  if (event.all_day) return longDate.format(start);
  return `${startFormat.format(start)} – ${formatTimeOfDay(new Date(event.end_at))}`;
}

export interface EventDetailsProps {
  listed: CalendarEvent;
  onClose: () => void;
  onEdit: (full: CalendarEvent) => void;
  onDeleted: () => void;
}

export function EventDetails({ listed, onClose, onEdit, onDeleted }: EventDetailsProps) {
  const guarded = useApp((app) => app.guarded);
  // A failure keeps the listed event; only editing waits for the full one.
  const full = useFullEvent(listed.id);
  const [asking, setAsking] = useState(false);
  const event = full ?? listed;

  // On the window rather than the dialog: the key works wherever the focus sits while the details are open.
  useEffect(() => {
    if (!full || asking) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "e" || e.ctrlKey || e.metaKey || e.altKey || e.defaultPrevented) return;
      e.preventDefault();
      onEdit(full);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [full, asking, onEdit]);

  const remove = async () => {
    await guarded(() => deleteEvent(listed.id));
    onDeleted();
    onClose();
  };
  const edit = () => {
    if (full) onEdit(full);
  };

  const color = resolveColor(event.color) ?? "var(--color-event-foreground)";
  const location = event.location?.trim() ?? "";
  const guests = event.invitees ?? [];

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-w-[28rem]">
        <div className="flex items-start gap-3 pr-8">
          <span className="mt-1.5 size-3 shrink-0 rounded-[3px]" style={{ background: color }} aria-hidden />
          <div className="min-w-0">
            <DialogTitle className="text-subheading font-semibold break-words">{eventTitle(event)}</DialogTitle>
            <p className="text-ui text-muted-text">{eventTimeText(event)}</p>
          </div>
        </div>
        <div className="mt-4 flex flex-col gap-3 text-body">
          {location &&
            (isMeetingLink(location) ? (
              <Button
                variant="outline"
                className="self-start"
                onClick={() => void guarded(() => openMeeting(location.trim()))}
              >
                <MeetingMark size={18} />
                Join Vask meeting
              </Button>
            ) : (
              <p className="flex items-start gap-2">
                <MapPin className="mt-0.5 size-4 shrink-0 text-muted-text" aria-hidden />
                <span className="break-words">{location}</span>
              </p>
            ))}
          {event.description && (
            <p className="whitespace-pre-wrap break-words">
              <LinkedText text={event.description} />
            </p>
          )}
          {guests.length > 0 && (
            <div>
              <h3 className="mb-1.5 text-small font-semibold text-muted-text">Guests</h3>
              <ul className="flex flex-col gap-1.5">
                {guests.map((g) => (
                  <li key={g.email} className="flex items-center gap-2">
                    <PersonAvatar name={g.name} address={g.email} size={24} />
                    <span className="min-w-0 flex-1 truncate">{g.name || g.email}</span>
                    {rsvpText(g.rsvp) && <span className="text-small text-muted-text">{rsvpText(g.rsvp)}</span>}
                  </li>
                ))}
              </ul>
            </div>
          )}
        </div>
        <DialogFooter className="mt-5 flex items-center gap-2">
          {asking ? (
            <>
              <span className="mr-auto text-body font-medium">Delete this event?</span>
              <Button variant="ghost" onClick={() => setAsking(false)}>
                Keep
              </Button>
              <Button variant="destructive" onClick={() => void remove()}>
                Delete
              </Button>
            </>
          ) : (
            <>
              <Button variant="ghost" className="mr-auto text-destructive" onClick={() => setAsking(true)}>
                <Trash2 className="size-4" aria-hidden />
                Delete event
              </Button>
              <Tooltip content="Edit (E)">
                <Button variant="outline" disabled={!full} onClick={edit}>
                  <Pencil className="size-4" aria-hidden />
                  Edit
                </Button>
              </Tooltip>
              <Button onClick={onClose}>Done</Button>
            </>
          )}
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
