"use client";

import { CalendarClock } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogTitle } from "@/components/ui/dialog";
import { useLatest } from "@/hooks/use-latest";
import { inputClass } from "@/components/ui/field-classes";
import type { TimePreset } from "@/lib/bridge/types";
import { addDays, formatWhen, fromInputValue, toInputValue } from "@/lib/format";
import { cn } from "@/lib/utils";

export interface TimePickerDialogProps {
  title: string;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onPick: (time: Date) => void;
  // Offered first, numbered from 1 (`useTimePresets` asks for them).
  presets: readonly TimePreset[];
}

export function TimePickerDialog({ title, open, onOpenChange, onPick, presets }: TimePickerDialogProps) {
  // Focus starts on the list, not in the date field, so the digit keys work at once.
  const body = useRef<HTMLDivElement>(null);
  return (
    <Dialog open={open} onOpenChange={(next) => onOpenChange(next)}>
      {open && (
        <DialogContent className="max-w-[24rem] p-0" initialFocus={body}>
          <DialogTitle className="px-4 pt-4 pb-2">{title}</DialogTitle>
          <TimePickerBody
            bodyRef={body}
            presets={presets}
            onPick={(time) => {
              onOpenChange(false);
              onPick(time);
            }}
          />
        </DialogContent>
      )}
    </Dialog>
  );
}

// Mounted afresh at every opening, so "now" is that of this opening.
function TimePickerBody({
  onPick,
  bodyRef,
  presets,
}: {
  onPick: (time: Date) => void;
  bodyRef: React.RefObject<HTMLDivElement | null>;
  presets: readonly TimePreset[];
}) {
  const [now] = useState(() => new Date());
  const [value, setValue] = useState(() => toInputValue(addDays(now, 1), false));

  const picked = fromInputValue(value);
  const valid = picked !== null && picked.getTime() > now.getTime();

  // The listener reads the rendered presets through a ref: re-subscribing in an effect left a moment after
  // the list was painted in which its digits did nothing.
  const latest = useLatest({ presets, onPick });
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.defaultPrevented || e.ctrlKey || e.metaKey || e.altKey) return;
      if (document.activeElement instanceof HTMLInputElement) return;
      if (!/^[1-9]$/.test(e.key)) return;
      const preset = latest.current.presets[Number(e.key) - 1];
      if (!preset) return;
      e.preventDefault();
      latest.current.onPick(new Date(preset.date));
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [latest]);

  return (
    <div ref={bodyRef} tabIndex={-1} className="pb-3 outline-none">
      <ul className="px-2">
        {presets.map((preset, i) => (
          <li key={preset.id}>
            <button
              type="button"
              onClick={() => onPick(new Date(preset.date))}
              className="flex h-9 w-full items-center gap-3 rounded-md px-2 text-left text-body hover:bg-accent"
            >
              <span className="w-3 text-faint">{i + 1}</span>
              <span className="flex-1">{preset.title}</span>
              <span className="text-muted-text">{formatWhen(preset.date, now)}</span>
            </button>
          </li>
        ))}
      </ul>
      <div className="mx-4 mt-2 border-t pt-3">
        <label htmlFor="time-picker-field" className="flex items-center gap-2 text-ui font-medium">
          <CalendarClock aria-hidden className="size-4" /> Pick date &amp; time
        </label>
        <div className="mt-2 flex gap-2">
          <input
            id="time-picker-field"
            type="datetime-local"
            value={value}
            min={toInputValue(now, false)}
            onChange={(e) => setValue(e.target.value)}
            onKeyDown={(e) => {
              if (e.key !== "Enter") return;
              e.preventDefault();
              if (valid) onPick(picked);
            }}
            className={cn(inputClass, "flex-1")}
          />
          <Button disabled={!valid} onClick={() => valid && onPick(picked)}>
            Set
          </Button>
        </div>
      </div>
    </div>
  );
}
