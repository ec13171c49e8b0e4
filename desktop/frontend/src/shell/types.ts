import type { ConversationView, Draft, Message, PickedAttachment, ReplyMode } from "@/lib/bridge/types";

import type { ConversationList } from "@/lib/mail/conversation-list";
import type { MailView } from "@/lib/mail/view";

export type { MailView };

export const INBOX_VIEW: MailView = { kind: "inbox" };

export type Tab = "mail" | "calendar" | "search";

export type { ConversationList };

export interface OpenThread {
  conversation: ConversationView;
  list: ConversationList;
  source: MailView;
}

export interface SearchOptions {
  list?: ConversationList;
  conversation?: ConversationView;
}

export interface SearchRequest extends SearchOptions {
  key: number;
  query: string;
}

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

export type ComposePreset = Partial<Omit<ComposeContext, "key">>;

export interface Notice {
  id: number;
  message: string;
  undo?: () => void;
}

export function emptyDraft(): Draft {
  return { to: [], cc: [], bcc: [], subject: "", body: "", quoted: "", in_reply_to: "" };
}
