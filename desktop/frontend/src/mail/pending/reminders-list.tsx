"use client";

import { Clock, X } from "lucide-react";
import { formatWhen } from "@/lib/format";
import { byRemindAt, reminderWho, subjectOrPlaceholder } from "@/lib/mail/pending";
import { PendingPage } from "./pending-page";
import { useReminders } from "./use-pending";

export function RemindersList() {
  const { items, loaded, error, cancel } = useReminders();
  const rows = byRemindAt(items).map((r) => ({
    id: r.id,
    who: reminderWho(r),
    subject: subjectOrPlaceholder(r.subject),
    detail: r.snippet && <span className="truncate text-meta text-muted-text">{r.snippet}</span>,
    when: <span className="text-remind">{formatWhen(r.remind_at)}</span>,
    cancel: {
      label: "Cancel reminder",
      icon: X,
      run: () => cancel(r.id),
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
