"use client";

import { deferred } from "@/components/deferred";
import type { TimePickerDialogProps } from "@/components/time-picker-dialog";
import type { LabelsDialogProps } from "./labels-dialog";
import type { MarkAllDoneDialogProps } from "./list/mark-all-done-dialog";

// The mail views' dialogs, closed until asked for, as chunks of their own (see deferred).
export const LabelsDialog = deferred(() => import("./labels-dialog").then((m) => m.LabelsDialog), {
  useWanted: (props: LabelsDialogProps) => props.open,
});

export const TimePickerDialog = deferred(
  () => import("@/components/time-picker-dialog").then((m) => m.TimePickerDialog),
  { useWanted: (props: TimePickerDialogProps) => props.open },
);

export const MarkAllDoneDialog = deferred(
  () => import("./list/mark-all-done-dialog").then((m) => m.MarkAllDoneDialog),
  { useWanted: (props: MarkAllDoneDialogProps) => props.count !== null },
);
