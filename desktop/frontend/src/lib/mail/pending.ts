import { readAddress } from "@/lib/address";
import type { Reminder, ScheduledSend } from "@/lib/bridge/types";

export const NO_SUBJECT = "(no subject)";

// Soonest first; equal times keep the server's order.
export function byRemindAt(reminders: readonly Reminder[]): Reminder[] {
  return [...reminders].sort((a, b) => Date.parse(a.remind_at) - Date.parse(b.remind_at));
}

export function reminderWho(reminder: Pick<Reminder, "from">): string {
  const sender = readAddress(reminder.from ?? "");
  return sender.name || sender.email;
}

export function subjectOrPlaceholder(subject: string | undefined): string {
  return subject || NO_SUBJECT;
}

export function hasFailed(send: Pick<ScheduledSend, "status">): boolean {
  return send.status === "failed";
}

// Only a send still waiting may be called off.
export function canCancelSend(send: Pick<ScheduledSend, "status">): boolean {
  return send.status === "pending";
}
