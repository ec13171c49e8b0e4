"use client";

import { CalendarClock, Trash2 } from "lucide-react";
import { formatWhen } from "@/lib/format";
import { canCancelSend, hasFailed, subjectOrPlaceholder } from "@/lib/mail/pending";
import { PendingPage } from "./pending-page";
import { useScheduledSends } from "./use-pending";

export function ScheduledList() {
  const { items, loaded, error, cancel } = useScheduledSends();
  const rows = items.map((s) => ({
    id: s.id,
    who: s.to,
    subject: subjectOrPlaceholder(s.subject),
    detail: s.error && <span className="truncate text-meta text-now">{s.error}</span>,
    when: hasFailed(s) ? (
      <span className="text-now">Failed</span>
    ) : (
      <span className="text-brand">{formatWhen(s.send_at)}</span>
    ),
    cancel: canCancelSend(s)
      ? {
          label: "Cancel send",
          icon: Trash2,
          run: () => cancel(s.id),
        }
      : undefined,
  }));
  return (
    <PendingPage
      title="Scheduled"
      rows={rows}
      loaded={loaded}
      error={error}
      empty={{ icon: CalendarClock, title: "Nothing scheduled", text: "Use Send Later from the + menu when writing." }}
    />
  );
}
