import type { ConversationView } from "@/lib/bridge/types";
import type { ComposeContext } from "@/lib/compose/types";

import type { ConversationList } from "@/lib/mail/conversation-list";
import type { MailView } from "@/lib/mail/view";

export type { MailView };

export const INBOX_VIEW: MailView = { kind: "inbox" };

export type Tab = "mail" | "calendar" | "search";

export type { ConversationList };

export interface OpenThread {
  conversation: ConversationView;
  list: ConversationList;
  view: MailView;
}

export interface SearchOptions {
  list?: ConversationList;
  conversation?: ConversationView;
}

export interface SearchRequest extends SearchOptions {
  key: number;
  query: string;
}

export type { ComposeContext };
export { emptyDraft } from "@/lib/compose/types";

export type ComposePreset = Partial<Omit<ComposeContext, "key">>;

export interface Notice {
  id: number;
  message: string;
  undo?: () => void;
}
