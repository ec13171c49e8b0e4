import { MAILBOX } from "@/lib/bridge/generated";
import type { MessageSummary } from "@/lib/bridge/types";
import { inboxIds, nonSentIds } from "./target-ids";
import { type MailView, viewMailbox } from "./view";

export interface ReaderMove {
  ids: string[];
  target: string;
  undoMailbox: string;
}

// Trash takes the whole exchange except the user's sent copies; done takes what is in the inbox.
export function readerMove(view: MailView, messages: readonly MessageSummary[], action: "done" | "trash"): ReaderMove {
  return {
    ids: action === "trash" ? nonSentIds(messages) : inboxIds(messages),
    target: action === "trash" ? MAILBOX.trash : MAILBOX.archive,
    undoMailbox: viewMailbox(view) || MAILBOX.inbox,
  };
}

export function offersMoveToInbox(view: MailView): boolean {
  return viewMailbox(view) !== MAILBOX.inbox;
}
