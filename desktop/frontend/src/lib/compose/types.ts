import type { Draft, Message, PickedAttachment, ReplyMode } from "@/lib/bridge/types";

// One composer's work; a new key means a new composer.
export interface ComposeContext {
  key: number;
  draft: Draft;
  threadIds: string[];
  attachments: PickedAttachment[];
  mode?: ReplyMode;
  original?: Message;
  sendAt?: Date;
  remindAt?: Date;
  // Chosen at the first try to send this message and kept for every retry of it, so that a send whose
  // answer was lost is not stored twice; any change to the message drops it.
  idempotencyKey?: string;
}

export function emptyDraft(): Draft {
  return { to: [], cc: [], bcc: [], subject: "", body: "", quoted: "", in_reply_to: "" };
}
