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
}

export function emptyDraft(): Draft {
  return { to: [], cc: [], bcc: [], subject: "", body: "", quoted: "", in_reply_to: "" };
}
