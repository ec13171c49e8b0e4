// One typed wrapper per operation the interface calls, arguments in the operation's order.
import { bridge, type CallOptions } from "./bridge";
import type {
  AppState,
  CalendarEvent,
  Contact,
  ConversationView,
  DirectoryEntry,
  Discussion,
  DiscussionSummary,
  Draft,
  ListPage,
  Message,
  MessageSummary,
  Meta,
  NewEvent,
  Outgoing,
  Person,
  PickedAttachment,
  QuotedSplit,
  Reminder,
  ReplyMode,
  ScheduledSend,
  SearchPartial,
  Source,
  ThreadView,
  TimePreset,
} from "./types";

const call = <T>(name: string, args: unknown[], options?: CallOptions) => bridge().call<T>(name, args, options);

export const api = {
  // Accounts and sign-in
  State: (o?: CallOptions) => call<AppState>("State", [], o),
  SignIn: (server: string, user: string, password: string, o?: CallOptions) =>
    call<string>("SignIn", [server, user, password], o),
  VerifyCode: (server: string, challenge: string, code: string, o?: CallOptions) =>
    call<null>("VerifyCode", [server, challenge, code], o),
  SwitchAccount: (id: string, o?: CallOptions) => call<null>("SwitchAccount", [id], o),
  SignOut: (id: string, o?: CallOptions) => call<null>("SignOut", [id], o),
  Meta: (o?: CallOptions) => call<Meta>("Meta", [], o),

  // Mail lists, threads and message actions
  List: (source: Source, offset: number, limit: number, o?: CallOptions) =>
    call<ListPage>("List", [source, offset, limit], o),
  Group: (rows: MessageSummary[], o?: CallOptions) => call<ConversationView[] | null>("Group", [rows], o),
  Thread: (mailbox: string, subject: string, o?: CallOptions) => call<ThreadView>("Thread", [mailbox, subject], o),
  Message: (mailbox: string, id: string, o?: CallOptions) => call<Message>("Message", [mailbox, id], o),
  SplitQuoted: (text: string, o?: CallOptions) => call<QuotedSplit>("SplitQuoted", [text], o),
  Move: (ids: string[], target: string, o?: CallOptions) => call<null>("Move", [ids, target], o),
  SetFlags: (ids: string[], add: string[], remove: string[], o?: CallOptions) =>
    call<null>("SetFlags", [ids, add, remove], o),
  ApplyLabels: (ids: string[], add: string[], remove: string[], o?: CallOptions) =>
    call<null>("ApplyLabels", [ids, add, remove], o),
  Remind: (ids: string[], at: Date, o?: CallOptions) => call<null>("Remind", [ids, at], o),
  Reminders: (o?: CallOptions) => call<Reminder[] | null>("Reminders", [], o),
  CancelReminder: (id: string, o?: CallOptions) => call<null>("CancelReminder", [id], o),
  ScheduledSends: (o?: CallOptions) => call<ScheduledSend[] | null>("ScheduledSends", [], o),
  CancelScheduledSend: (id: string, o?: CallOptions) => call<null>("CancelScheduledSend", [id], o),

  // People, composing, files and links
  Contacts: (query: string, limit: number, o?: CallOptions) => call<Contact[] | null>("Contacts", [query, limit], o),
  Person: (address: string, o?: CallOptions) => call<Person | null>("Person", [address], o),
  Avatar: (address: string, o?: CallOptions) => call<string>("Avatar", [address], o),
  ReplyDraft: (message: Message, mode: ReplyMode, o?: CallOptions) => call<Draft>("ReplyDraft", [message, mode], o),
  TimePresets: (o?: CallOptions) => call<TimePreset[] | null>("TimePresets", [], o),
  Send: (outgoing: Outgoing, o?: CallOptions) => call<string>("Send", [outgoing], o),
  ChooseAttachments: (o?: CallOptions) => call<PickedAttachment[] | null>("ChooseAttachments", [], o),
  OpenAttachment: (mailbox: string, id: string, index: number, filename: string, o?: CallOptions) =>
    call<null>("OpenAttachment", [mailbox, id, index, filename], o),
  SaveAttachment: (mailbox: string, id: string, index: number, filename: string, o?: CallOptions) =>
    call<string>("SaveAttachment", [mailbox, id, index, filename], o),
  OpenURL: (url: string, o?: CallOptions) => call<null>("OpenURL", [url], o),

  // Search
  SearchChips: (o?: CallOptions) => call<string[] | null>("SearchChips", [], o),
  PartialSearch: (text: string, o?: CallOptions) => call<SearchPartial>("PartialSearch", [text], o),
  CompleteSearch: (text: string, operator: string, address: string, o?: CallOptions) =>
    call<string>("CompleteSearch", [text, operator, address], o),
  AppendSearchChip: (chip: string, text: string, o?: CallOptions) => call<string>("AppendSearchChip", [chip, text], o),
  RecentSearches: (o?: CallOptions) => call<string[] | null>("RecentSearches", [], o),
  RecordSearch: (query: string, o?: CallOptions) => call<string[] | null>("RecordSearch", [query], o),
  RemoveSearch: (query: string, o?: CallOptions) => call<string[] | null>("RemoveSearch", [query], o),

  // Calendar
  Events: (from: Date, to: Date, o?: CallOptions) => call<CalendarEvent[] | null>("Events", [from, to], o),
  Event: (id: string, o?: CallOptions) => call<CalendarEvent>("Event", [id], o),
  CreateEvent: (event: NewEvent, o?: CallOptions) => call<CalendarEvent>("CreateEvent", [event], o),
  UpdateEvent: (id: string, event: NewEvent, o?: CallOptions) => call<string>("UpdateEvent", [id, event], o),
  DeleteEvent: (id: string, o?: CallOptions) => call<null>("DeleteEvent", [id], o),
  NewVaskLink: (o?: CallOptions) => call<string>("NewVaskLink", [], o),

  // Discussions
  Discussions: (o?: CallOptions) => call<DiscussionSummary[] | null>("Discussions", [], o),
  Discussion: (id: string, o?: CallOptions) => call<Discussion>("Discussion", [id], o),
  DiscussionMessage: (discussionId: string, messageId: string, o?: CallOptions) =>
    call<Message>("DiscussionMessage", [discussionId, messageId], o),
  StartDiscussion: (messageId: string, body: string, mentions: string[], o?: CallOptions) =>
    call<Discussion>("StartDiscussion", [messageId, body, mentions], o),
  Comment: (discussionId: string, body: string, mentions: string[], o?: CallOptions) =>
    call<Discussion>("Comment", [discussionId, body, mentions], o),
  EditComment: (discussionId: string, commentId: string, body: string, mentions: string[], o?: CallOptions) =>
    call<Discussion>("EditComment", [discussionId, commentId, body, mentions], o),
  DeleteComment: (discussionId: string, commentId: string, o?: CallOptions) =>
    call<null>("DeleteComment", [discussionId, commentId], o),
  DiscussionDone: (discussionId: string, done: boolean, o?: CallOptions) =>
    call<null>("DiscussionDone", [discussionId, done], o),
  RemoveFromDiscussion: (discussionId: string, userId: string, o?: CallOptions) =>
    call<null>("RemoveFromDiscussion", [discussionId, userId], o),
  Directory: (o?: CallOptions) => call<DirectoryEntry[] | null>("Directory", [], o),
  OpenDiscussionAttachment: (
    discussionId: string,
    messageId: string,
    index: number,
    filename: string,
    o?: CallOptions,
  ) => call<null>("OpenDiscussionAttachment", [discussionId, messageId, index, filename], o),
  SaveDiscussionAttachment: (
    discussionId: string,
    messageId: string,
    index: number,
    filename: string,
    o?: CallOptions,
  ) => call<string>("SaveDiscussionAttachment", [discussionId, messageId, index, filename], o),
};

export type Api = typeof api;
