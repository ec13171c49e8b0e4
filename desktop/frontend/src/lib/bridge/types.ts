// Records as the service sends and receives them, keyed by their JSON names.
// Times arrive as RFC 3339 text; optional keys may be missing.

export interface Account {
  id: string;
  email: string;
  display_name?: string;
  server_url: string;
}

export interface AppState {
  accounts: Account[];
  current: Account | null;
  default_server: string;
}

export interface User {
  id: string;
  username: string;
  email: string;
  display_name?: string;
  mfa_enabled?: boolean;
}

export interface Mailbox {
  id: string;
  name: string;
  total: number;
  unseen: number;
}

export interface MailLabel {
  id: string;
  name: string;
  color?: string;
  system: boolean;
  sort_order?: number;
  query?: string;
  total: number;
  unread: number;
}

export interface MessageLabel {
  id: string;
  name: string;
  color?: string;
  system: boolean;
}

export interface MessageSummary {
  id: string;
  uid: number;
  subject?: string;
  from?: string;
  to?: string;
  date?: string | null;
  size?: number;
  flags: string[] | null;
  labels?: MessageLabel[] | null;
  snippet?: string;
  has_attachments?: boolean;
  mailbox?: string;
  message_id?: string;
}

export interface Attachment {
  index: number;
  filename: string;
  content_type: string;
  size: number;
}

export interface Unsubscribe {
  one_click: boolean;
  mailto: boolean;
  url?: string;
  host?: string;
}

export interface Message {
  id: string;
  uid: number;
  message_id?: string;
  subject?: string;
  from?: string;
  to?: string;
  cc?: string;
  date?: string | null;
  flags: string[] | null;
  labels?: MessageLabel[] | null;
  attachments?: Attachment[] | null;
  body_text?: string;
  body_html?: string;
  unsubscribe?: Unsubscribe;
}

export interface Reminder {
  id: string;
  remind_at: string;
  message_id: string;
  uid: number;
  subject?: string;
  from?: string;
  date?: string | null;
  flags?: string[] | null;
  snippet?: string;
  mailbox: string;
}

export interface ScheduledSend {
  id: string;
  send_at: string;
  to: string;
  subject: string;
  status: string;
  error?: string;
}

export interface Contact {
  name: string;
  email: string;
}

export interface PersonLink {
  kind: string;
  url: string;
}

export interface PersonRecentMessage {
  id: string;
  subject: string;
  date?: string | null;
  mailbox: string;
}

export interface CompanyInfo {
  domain: string;
  name?: string;
  description?: string;
  url?: string;
  logo?: string;
  mail_provider?: string;
}

export interface Person {
  email: string;
  name: string;
  title: string;
  department: string;
  company: string;
  location: string;
  bio: string;
  avatar: string;
  phones: string[] | null;
  links: PersonLink[] | null;
  colleague: boolean;
  role_address: boolean;
  company_info?: CompanyInfo;
  recent: PersonRecentMessage[] | null;
}

export interface Address {
  name: string;
  email: string;
}

export interface ConversationView {
  id: string;
  messages: MessageSummary[];
  subject: string;
  date?: string;
  is_unread: boolean;
  is_starred: boolean;
  has_attachments: boolean;
  snippet: string;
  labels: MessageLabel[];
  participants: string;
  mailbox: string;
}

export interface TimePreset {
  id: string;
  title: string;
  date: string;
}

export interface Draft {
  to: Address[];
  cc: Address[];
  bcc: Address[];
  subject: string;
  body: string;
  quoted: string;
  in_reply_to: string;
}

export type ReplyMode = "reply" | "replyAll" | "forward";

export interface QuotedSplit {
  visible: string;
  quoted: string;
}

export interface SearchPartial {
  person_operator: string;
  term: string;
}

export interface Source {
  kind: "inbox" | "folder" | "label" | "search";
  id?: string;
  name?: string;
  query?: string;
}

export interface ListPage {
  rows: MessageSummary[];
  own_count: number;
  count: number;
}

export interface Meta {
  user: User;
  labels: MailLabel[] | null;
  mailboxes: Mailbox[] | null;
}

export interface Invitee {
  id?: string;
  email: string;
  name?: string;
  rsvp?: string;
}

export interface CalendarEvent {
  id: string;
  title: string;
  description?: string;
  location?: string;
  start_at: string;
  end_at: string;
  all_day: boolean;
  color?: string;
  status?: string;
  invitees?: Invitee[] | null;
}

export interface NewInvitee {
  email: string;
  name: string;
}

export interface NewEvent {
  title: string;
  start_at: string;
  end_at: string;
  all_day: boolean;
  location: string;
  description: string;
  color: string;
  invitees?: NewInvitee[];
  send_invites: boolean;
}

export interface DiscussionPerson {
  id: string;
  email: string;
  display_name?: string;
}

export interface DirectoryEntry {
  id: string;
  email: string;
  display_name?: string;
  job_title?: string;
}

export interface DiscussionComment {
  id: string;
  body: string;
  mentions: string[] | null;
  created_at: string;
  edited_at?: string;
  author?: DiscussionPerson;
}

export interface DiscussionMessage {
  id: string;
  message_id?: string;
  subject?: string;
  from?: string;
  to?: string;
  date?: string;
  snippet?: string;
  has_attachments?: boolean;
  mailbox?: string;
}

export interface Discussion {
  id: string;
  subject: string;
  is_owner: boolean;
  owner?: DiscussionPerson;
  members: DiscussionPerson[] | null;
  comments: DiscussionComment[] | null;
  messages: DiscussionMessage[] | null;
}

export interface LatestComment {
  body: string;
  created_at: string;
  author: DiscussionPerson;
}

export interface DiscussionSummary {
  id: string;
  subject: string;
  is_owner: boolean;
  owner: DiscussionPerson;
  in_inbox: boolean;
  unread: boolean;
  comment_count: number;
  last_comment_at: string;
  latest_comment?: LatestComment;
}

export interface ThreadView {
  messages: MessageSummary[];
  discussions: Discussion[];
  can_discuss: boolean;
}

export interface Outgoing {
  draft: Draft;
  attachments: string[];
  send_at?: string;
  remind_at?: string;
  thread_ids?: string[];
}

export interface PickedAttachment {
  id: string;
  filename: string;
  content_type: string;
  size: number;
}

export interface DroppedAttachments {
  target: string;
  files: PickedAttachment[];
}

// The named events and their payloads.
export interface BridgeEvents {
  "accounts:changed": string;
  "mail:changed": string;
  "discussions:changed": string;
  menu: string;
  "attachments:dropped": DroppedAttachments;
  "notification:open": MessageSummary;
  "notification:discussion": string;
}

export type BridgeEventName = keyof BridgeEvents;
