import type { MessageSummary } from "@/lib/bridge/types";
import { inboxIds, nonSentIds } from "./target-ids";
import { ARCHIVE, INBOX, type MailView, TRASH, viewMailbox } from "./view";

export interface ReaderMove {
  ids: string[];
  target: string;
  undoMailbox: string;
}

// Trash takes the whole exchange except the user's sent copies; done takes what is in the inbox.
export function readerMove(view: MailView, messages: readonly MessageSummary[], action: "done" | "trash"): ReaderMove {
  return {
    ids: action === "trash" ? nonSentIds(messages) : inboxIds(messages),
    target: action === "trash" ? TRASH : ARCHIVE,
    undoMailbox: viewMailbox(view) || INBOX,
  };
}

export function offersMoveToInbox(view: MailView): boolean {
  return viewMailbox(view) !== INBOX;
}
