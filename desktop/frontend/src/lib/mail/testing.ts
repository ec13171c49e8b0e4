// Builders for the mail logic's tests: rows and conversations with only the fields a case cares about.
import { MAILBOX } from "@/lib/bridge/generated";
import type { ConversationView, MessageSummary } from "@/lib/bridge/types";
import { FLAGGED, hasFlag, isUnread } from "./flags";

export function row(id: string, fields: Partial<MessageSummary> = {}): MessageSummary {
  return { id, uid: 0, subject: id, flags: ["\\Seen"], mailbox: MAILBOX.inbox, ...fields };
}

export function conversation(id: string, messages: MessageSummary[]): ConversationView {
  return {
    id,
    messages,
    subject: messages[0]?.subject ?? "",
    is_unread: messages.some(isUnread),
    is_starred: messages.some((m) => hasFlag(m, FLAGGED)),
    has_attachments: false,
    snippet: "",
    labels: [],
    participants: "",
    mailbox: messages[0]?.mailbox ?? "",
  };
}

// Stands in for the service's grouping: one conversation per subject, in order of first appearance.
export function groupBySubject(rows: readonly MessageSummary[]): ConversationView[] {
  const bySubject = new Map<string, MessageSummary[]>();
  for (const r of rows) {
    const key = r.subject ?? r.id;
    bySubject.set(key, [...(bySubject.get(key) ?? []), r]);
  }
  return [...bySubject].map(([key, messages]) => conversation(key, messages));
}

export interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (err: unknown) => void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (err: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
