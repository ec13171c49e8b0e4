import { useEffect, useState } from "react";
import { api } from "@/lib/bridge/api";
import type { TimePreset } from "@/lib/bridge/types";

const NONE: TimePreset[] = [];

// The presets of a time picker, asked for afresh at each opening so that they are those of that moment; none
// while it is closed.
export function useTimePresets(open: boolean): TimePreset[] {
  const [presets, setPresets] = useState<TimePreset[]>(NONE);
  useEffect(() => {
    if (!open) return;
    let live = true;
    api.TimePresets().then(
      (list) => live && setPresets(list ?? NONE),
      () => undefined,
    );
    return () => {
      live = false;
      setPresets(NONE);
    };
  }, [open]);
  return open ? presets : NONE;
}
