"use client";

import { CalendarClock, Trash2 } from "lucide-react";
import { api } from "@/lib/bridge/api";
import type { ScheduledSend } from "@/lib/bridge/types";
import { formatWhen } from "@/lib/format";
import { canCancelSend, hasFailed, subjectOrPlaceholder } from "@/lib/mail/pending";
import { useApp } from "@/shell/app-context";
import { PendingPage } from "./pending-page";
import { usePending } from "./use-pending";

const loadSends = () => api.ScheduledSends();

export function ScheduledList() {
  const guarded = useApp((app) => app.guarded);
  const { items, loaded, error, reload } = usePending<ScheduledSend>(loadSends, false);
  const rows = items.map((s) => ({
    id: s.id,
    who: s.to,
    subject: subjectOrPlaceholder(s.subject),
    detail: s.error && <span className="truncate text-[12.5px] text-now">{s.error}</span>,
    when: hasFailed(s) ? (
      <span className="text-now">Failed</span>
    ) : (
      <span className="text-brand">{formatWhen(s.send_at)}</span>
    ),
    cancel: canCancelSend(s)
      ? {
          label: "Cancel send",
          icon: Trash2,
          run: () => void guarded(() => api.CancelScheduledSend(s.id)).then(reload),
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
