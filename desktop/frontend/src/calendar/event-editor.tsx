"use client";

import { Check, ChevronDown, MapPin, Palette, Users, Video, X } from "lucide-react";
import { useState } from "react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogFooter, DialogTitle } from "@/components/ui/dialog";
import { inputClass } from "@/components/ui/field-classes";
import { Menu, MenuContent, MenuItem, MenuTrigger } from "@/components/ui/menu";
import { Switch } from "@/components/ui/switch";
import { RecipientField } from "@/compose/recipient-field";
import type { CalendarEvent } from "@/lib/bridge/generated";
import {
  canSave,
  convertAllDay,
  type EditorValues,
  endBeforeStart,
  existingEventValues,
  moveStart,
  newEventValues,
  toNewEvent,
} from "@/lib/calendar/editor";
import { isMeetingLink } from "@/lib/calendar/meeting";
import { COLORS } from "@/lib/colors";
import { errorText } from "@/lib/errors";
import { cn } from "@/lib/utils";
import { useApp } from "@/state/app-context";
import { newMeetingLink, saveEvent } from "./event-calls";
import { MeetingMark } from "./meeting-mark";

export type Editing = { kind: "new"; day: Date } | { kind: "existing"; event: CalendarEvent };

export interface EventEditorProps {
  editing: Editing;
  onClose: () => void;
  onSaved: () => void;
}

export function EventEditor({ editing, onClose, onSaved }: EventEditorProps) {
  const show = useApp((app) => app.show);
  const isNew = editing.kind === "new";
  const [values, setValues] = useState<EditorValues>(() =>
    editing.kind === "new" ? newEventValues(editing.day, new Date()) : existingEventValues(editing.event),
  );
  const [startingGuests] = useState(() => new Set(values.invitees.map((i) => i.email.toLowerCase())));
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState("");
  const set = (patch: Partial<EditorValues>) => setValues((v) => ({ ...v, ...patch }));
  const ready = canSave(values) && !saving;
  const color = COLORS.find((c) => c.id === values.color);
  const meeting = isMeetingLink(values.location);
  const dateType = values.allDay ? "date" : "datetime-local";

  const save = async () => {
    const record = toNewEvent(values, isNew);
    if (!ready || !record) return;
    setSaving(true);
    setError("");
    try {
      const notice = await saveEvent(editing.kind === "existing" ? editing.event.id : null, record);
      onClose();
      onSaved();
      if (notice) show(notice);
    } catch (err) {
      setError(errorText(err));
      setSaving(false);
    }
  };

  const addCall = async () => {
    try {
      set({ location: await newMeetingLink() });
    } catch (err) {
      setError(errorText(err));
    }
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent
        className="max-w-[32rem]"
        onKeyDown={(e) => {
          if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) {
            e.preventDefault();
            void save();
          }
        }}
      >
        <DialogTitle>{isNew ? "New event" : "Edit event"}</DialogTitle>
        <div className="mt-4 flex overflow-hidden rounded-lg ring-1 ring-border">
          <span className="w-1 shrink-0" style={{ background: color?.color ?? "var(--color-event-foreground)" }} />
          <div className="flex min-w-0 flex-1 flex-col gap-3 p-3 text-body">
            <input
              autoFocus
              aria-label="Title"
              placeholder="Title"
              value={values.title}
              onChange={(e) => set({ title: e.target.value })}
              className={cn(inputClass, "text-lead font-medium")}
            />
            <label className="flex items-center justify-between">
              <span>All-day</span>
              <Switch checked={values.allDay} onCheckedChange={(on) => setValues((v) => convertAllDay(v, on))} />
            </label>
            <label className="flex items-center justify-between gap-3">
              <span>Starts</span>
              <input
                type={dateType}
                aria-label="Starts"
                value={values.start}
                onChange={(e) => setValues((v) => moveStart(v, e.target.value))}
                className={cn(inputClass, "w-auto")}
              />
            </label>
            <label className="flex items-center justify-between gap-3">
              <span>Ends</span>
              <input
                type={dateType}
                aria-label="Ends"
                value={values.end}
                min={values.start}
                aria-invalid={endBeforeStart(values) || undefined}
                onChange={(e) => set({ end: e.target.value })}
                className={cn(inputClass, "w-auto aria-[invalid]:border-destructive")}
              />
            </label>
          </div>
        </div>
        <div className="mt-3 flex flex-col gap-3 text-body">
          <div className="flex items-center gap-2">
            {meeting ? (
              <>
                <MeetingMark size={24} />
                <div className="min-w-0 flex-1">
                  <div className="font-medium">Vask meeting</div>
                  <div className="truncate text-small text-muted-text">{values.location}</div>
                </div>
              </>
            ) : (
              <>
                <MapPin className="size-4 shrink-0 text-muted-text" aria-hidden />
                <input
                  aria-label="Location"
                  placeholder="Location"
                  value={values.location}
                  onChange={(e) => set({ location: e.target.value })}
                  className={cn(inputClass, "flex-1")}
                />
                <Button variant="outline" size="sm" onClick={() => void addCall()}>
                  <Video className="size-4" aria-hidden />
                  Add Vask call
                </Button>
              </>
            )}
            {values.location !== "" && (
              <Button variant="ghost" size="icon" aria-label="Remove location" onClick={() => set({ location: "" })}>
                <X className="size-4" aria-hidden />
              </Button>
            )}
          </div>
          <RecipientField
            label="Invitees"
            placeholder="Invitees"
            icon={Users}
            value={values.invitees}
            onChange={(invitees) => set({ invitees })}
          />
          {isNew && values.invitees.length > 0 && (
            <p className="text-small text-muted-text">Invitations are emailed when you add the event.</p>
          )}
          {!isNew && values.invitees.some((i) => !startingGuests.has(i.email.toLowerCase())) && (
            <p className="text-small text-muted-text">
              Guests added now are put on the event but not emailed: invitations go out only when an event is created.
            </p>
          )}
          <div className="flex items-center gap-2">
            <Palette className="size-4 text-muted-text" aria-hidden />
            <span>Colour</span>
            <Menu>
              <MenuTrigger
                aria-label={`Colour: ${color?.label ?? "Default"}`}
                className="ml-auto inline-flex h-8 items-center gap-1.5 rounded-md px-2 hover:bg-accent"
              >
                {color && <span className="size-3 rounded-full" style={{ background: color.color }} aria-hidden />}
                {color?.label ?? "Default"}
                <ChevronDown className="size-3" aria-hidden />
              </MenuTrigger>
              <MenuContent align="end">
                {COLORS.map((c) => (
                  <MenuItem key={c.id} onClick={() => set({ color: c.id })}>
                    <span className="size-3 rounded-full" style={{ background: c.color }} aria-hidden />
                    <span className="flex-1">{c.label}</span>
                    {c.id === values.color && <Check className="size-4" aria-label="Chosen" />}
                  </MenuItem>
                ))}
              </MenuContent>
            </Menu>
          </div>
          <textarea
            aria-label="Notes"
            placeholder="Notes"
            value={values.notes}
            onChange={(e) => set({ notes: e.target.value })}
            rows={3}
            className={cn(inputClass, "h-auto py-2")}
          />
        </div>
        {error && (
          <p role="alert" className="mt-3 text-ui text-destructive">
            {error}
          </p>
        )}
        <DialogFooter>
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!ready} onClick={() => void save()}>
            {isNew ? "Add event" : "Save"}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
