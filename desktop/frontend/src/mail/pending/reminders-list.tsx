"use client";

import { Clock, X } from "lucide-react";
import { api } from "@/lib/bridge/api";
import type { Reminder } from "@/lib/bridge/types";
import { formatWhen } from "@/lib/format";
import { byRemindAt, reminderWho, subjectOrPlaceholder } from "@/lib/mail/pending";
import { useApp } from "@/shell/app-context";
import { PendingPage } from "./pending-page";
import { usePending } from "./use-pending";

const loadReminders = () => api.Reminders();

export function RemindersList() {
  const guarded = useApp((app) => app.guarded);
  const { items, loaded, error, reload } = usePending<Reminder>(loadReminders, true);
  const rows = byRemindAt(items).map((r) => ({
    id: r.id,
    who: reminderWho(r),
    subject: subjectOrPlaceholder(r.subject),
    detail: r.snippet && <span className="truncate text-[12.5px] text-muted-text">{r.snippet}</span>,
    when: <span className="text-remind">{formatWhen(r.remind_at)}</span>,
    cancel: {
      label: "Cancel reminder",
      icon: X,
      run: () => void guarded(() => api.CancelReminder(r.id)).then(reload),
    },
  }));
  return (
    <PendingPage
      title="Reminders"
      rows={rows}
      loaded={loaded}
      error={error}
      empty={{ icon: Clock, title: "No reminders", text: "Press H on a conversation to be reminded of it later." }}
    />
  );
}
