import { MAILBOX } from "@/lib/bridge/generated";
import type { ConversationView, MessageSummary } from "@/lib/bridge/types";
import { type MailView, viewMailbox } from "./view";

export function allIds(messages: readonly MessageSummary[]): string[] {
  return messages.map((m) => m.id);
}

export function nonSentIds(messages: readonly MessageSummary[]): string[] {
  return messages.filter((m) => m.mailbox !== MAILBOX.sent).map((m) => m.id);
}

// Acting on a conversation from a view without a mailbox touches its inbox copies; when it has left the inbox,
// everything but the user's own sent copies.
export function inboxIds(messages: readonly MessageSummary[]): string[] {
  const inInbox = messages.filter((m) => m.mailbox === MAILBOX.inbox).map((m) => m.id);
  return inInbox.length > 0 ? inInbox : nonSentIds(messages);
}

// A row without a mailbox came from the listed mailbox itself.
function idsIn(messages: readonly MessageSummary[], mailbox: string): string[] {
  const inside = messages.filter((m) => !m.mailbox || m.mailbox === mailbox).map((m) => m.id);
  return inside.length > 0 ? inside : allIds(messages);
}

export function targetIds(view: MailView, conversation: ConversationView): string[] {
  const mailbox = viewMailbox(view);
  return mailbox ? idsIn(conversation.messages, mailbox) : inboxIds(conversation.messages);
}
