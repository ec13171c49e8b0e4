import { MAILBOX } from "@/lib/bridge/generated";
import { api, type Api } from "@/lib/bridge/api";
import type { ConversationView, ListPage, MessageSummary } from "@/lib/bridge/types";
import type { ChangeSignal } from "@/lib/change-signal";
import { errorText } from "@/lib/errors";
import { FLAGGED, refreshConversations, SEEN, withFlag } from "./flags";
import { targetIds } from "./target-ids";
import { type ListedView, listSource, viewMailbox } from "./view";

export const PAGE_SIZE = 50;

// The first page as it came, before the list took it.
export interface FirstPage {
  page: ListPage;
  conversations: ConversationView[];
}

export type ListCalls = Pick<Api, "List" | "Group" | "Move" | "Remind" | "SetFlags">;

export interface ConversationListState {
  conversations: ConversationView[];
  loading: boolean;
  loaded: boolean;
  reachedEnd: boolean;
  count: number;
  error: string;
  // The last load of the first page failed: the conversations, if any, are from before it.
  failed: boolean;
}

export type Undo = () => Promise<void>;

const EMPTY: ConversationListState = {
  conversations: [],
  loading: false,
  loaded: false,
  reachedEnd: false,
  count: 0,
  error: "",
  failed: false,
};

// The conversations of one mail view, loaded page by page. Actions change the rows at once and put them back
// when the server refuses; only the latest load's answers are applied.
export class ConversationList {
  rows: MessageSummary[] = [];
  offset = 0;
  generation = 0;
  state: ConversationListState = EMPTY;
  private regroups = 0;
  private early: Promise<FirstPage | null> | null = null;
  private readonly listeners = new Set<() => void>();

  constructor(
    readonly view: ListedView,
    private readonly calls: ListCalls = api,
  ) {}

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  // The first load takes this answer, asked for earlier, instead of asking itself; none falls back to asking.
  startWith(answer: Promise<FirstPage | null> | null) {
    this.early = answer;
  }

  reload(): Promise<void> {
    return this.load(true);
  }

  loadMore(): Promise<void> {
    if (this.state.reachedEnd || this.state.loading) return Promise.resolve();
    return this.load(false);
  }

  // Reloads the first page on every change the signal reports, until the returned function is called.
  followChanges(changes: ChangeSignal): () => void {
    return changes.subscribe(() => void this.reload());
  }

  // The conversations of all rows. Group is sent only the rows of conversations that changed or arrived: a
  // shown conversation whose messages all came back as they were keeps its object, so a new page or a reload
  // renders again only the rows that changed.
  async group(): Promise<ConversationView[]> {
    const rows = firstOfEach(this.rows);
    const kept = new Map<string, ConversationView>();
    for (const c of this.state.conversations) {
      if (c.messages.every((m) => sameRecord(rows.get(m.id)?.row, m))) kept.set(c.id, c);
    }
    // A row that arrived most likely joins the shown conversation its subject names; that one is grouped again
    // with it rather than after Group has said so.
    const taken = new Set([...kept.values()].flatMap((c) => c.messages.map((m) => m.id)));
    for (const { row } of rows.values()) if (!taken.has(row.id)) kept.delete(likelyKey(row));
    for (let round = 1; ; round++) {
      const taken = new Set([...kept.values()].flatMap((c) => c.messages.map((m) => m.id)));
      const rest = [...rows.values()].filter((r) => !taken.has(r.row.id)).map((r) => r.row);
      const fresh = rest.length > 0 ? ((await this.calls.Group(rest)) ?? []) : [];
      const joined = fresh.filter((c) => kept.has(c.id));
      // A message that arrived into a conversation shown as it was, against the guess: that conversation is
      // grouped again whole.
      if (joined.length > 0 && round === 1) {
        for (const c of joined) kept.delete(c.id);
        continue;
      }
      const grouped = keepUnchanged(this.state.conversations, fresh);
      const ids = new Set(grouped.map((c) => c.id));
      return newestFirst([...[...kept.values()].filter((c) => !ids.has(c.id)), ...grouped], rows);
    }
  }

  // A load that starts meanwhile groups again itself, and a later regroup supersedes this one.
  async regroup(): Promise<void> {
    const generation = this.generation;
    const ticket = ++this.regroups;
    try {
      const conversations = await this.group();
      if (generation === this.generation && ticket === this.regroups) this.update({ conversations });
    } catch (err) {
      if (generation === this.generation) this.update({ error: errorText(err) });
    }
  }

  dismissError() {
    this.update({ error: "" });
  }

  targetIds(conversation: ConversationView): string[] {
    return targetIds(this.view, conversation);
  }

  removeLocally(conversation: ConversationView): () => Promise<void> {
    const ids = new Set(conversation.messages.map((m) => m.id));
    const removed = this.rows.filter((r) => ids.has(r.id));
    this.rows = this.rows.filter((r) => !ids.has(r.id));
    this.update({ conversations: this.state.conversations.filter((c) => c.id !== conversation.id) });
    return () => {
      // A reload in the meantime may have brought some of them back already.
      const present = new Set(this.rows.map((r) => r.id));
      this.rows = [...this.rows, ...removed.filter((r) => !present.has(r.id))];
      return this.regroup();
    };
  }

  async move(conversation: ConversationView, target: string, undoMailbox: string): Promise<Undo | undefined> {
    const ids = this.targetIds(conversation);
    if (ids.length === 0) return undefined;
    const restore = this.removeLocally(conversation);
    try {
      await this.calls.Move(ids, target);
    } catch (err) {
      this.update({ error: errorText(err) });
      await restore();
      return undefined;
    }
    return async () => {
      try {
        await this.calls.Move(ids, undoMailbox);
      } catch (err) {
        this.update({ error: errorText(err) });
        return;
      }
      await restore();
    };
  }

  markDone(conversation: ConversationView): Promise<Undo | undefined> {
    return this.move(conversation, MAILBOX.archive, viewMailbox(this.view) || MAILBOX.inbox);
  }

  trash(conversation: ConversationView): Promise<Undo | undefined> {
    return this.move(conversation, MAILBOX.trash, viewMailbox(this.view) || MAILBOX.inbox);
  }

  moveToInbox(conversation: ConversationView): Promise<Undo | undefined> {
    return this.move(conversation, MAILBOX.inbox, viewMailbox(this.view) || MAILBOX.archive);
  }

  async remind(conversation: ConversationView, time: Date | string): Promise<boolean> {
    const ids = this.targetIds(conversation);
    if (ids.length === 0) return false;
    const restore = this.removeLocally(conversation);
    try {
      await this.calls.Remind(ids, time);
      return true;
    } catch (err) {
      this.update({ error: errorText(err) });
      await restore();
      return false;
    }
  }

  async setUnread(conversation: ConversationView, on: boolean): Promise<void> {
    const earlier = this.rows;
    const ids = this.setFlagLocally(conversation, SEEN, !on);
    try {
      await this.calls.SetFlags(ids, on ? [] : [SEEN], on ? [SEEN] : []);
    } catch (err) {
      this.rows = earlier;
      this.update({ error: errorText(err) });
      await this.regroup();
    }
  }

  async setStarred(conversation: ConversationView, on: boolean): Promise<void> {
    const ids = this.setFlagLocally(conversation, FLAGGED, on);
    try {
      await this.calls.SetFlags(ids, on ? [FLAGGED] : [], on ? [] : [FLAGGED]);
    } catch (err) {
      await this.failAndReload(err);
    }
  }

  markReadLocally(conversation: ConversationView) {
    this.setFlagLocally(conversation, SEEN, true);
  }

  async markAllDone(): Promise<number> {
    const conversations = this.state.conversations;
    const ids = conversations.flatMap((c) => this.targetIds(c));
    if (ids.length === 0) return 0;
    this.rows = [];
    this.update({ conversations: [] });
    try {
      await this.calls.Move(ids, MAILBOX.archive);
    } catch (err) {
      await this.failAndReload(err);
      return 0;
    }
    await this.reload();
    return conversations.length;
  }

  neighbour(conversationId: string, step: 1 | -1): ConversationView | undefined {
    const list = this.state.conversations;
    const at = list.findIndex((c) => c.id === conversationId);
    return at < 0 ? undefined : list[at + step];
  }

  private async load(first: boolean): Promise<void> {
    const generation = ++this.generation;
    this.update({ loading: true });
    const start = first ? 0 : this.offset;
    const early = first ? this.early : null;
    this.early = null;
    try {
      const prefetched = early && (await early);
      if (generation !== this.generation) return;
      const page = prefetched?.page ?? (await this.calls.List(listSource(this.view), start, PAGE_SIZE));
      if (generation !== this.generation) return;
      const rows = page.rows ?? [];
      this.rows = first ? rows : [...this.rows, ...rows];
      this.offset = start + page.own_count;
      const conversations = prefetched ? prefetched.conversations : await this.group();
      if (generation !== this.generation) return;
      this.update({
        conversations,
        reachedEnd: page.own_count < PAGE_SIZE,
        count: page.count,
        error: "",
        failed: false,
        loading: false,
        loaded: true,
      });
    } catch (err) {
      if (generation !== this.generation) return;
      this.update({ error: errorText(err), loading: false, loaded: true, ...(first && { failed: true }) });
    }
  }

  // A successful load clears the error, so the error is shown once the reload is done.
  private async failAndReload(err: unknown): Promise<void> {
    const text = errorText(err);
    await this.reload();
    this.update({ error: text });
  }

  // Changes the flag on the conversation's messages, in the rows and the shown conversations; yields their ids.
  private setFlagLocally(conversation: ConversationView, flag: string, on: boolean): string[] {
    const changed = new Map(conversation.messages.map((m) => [m.id, withFlag(m, flag, on)]));
    this.rows = this.rows.map((r) => (changed.has(r.id) ? withFlag(r, flag, on) : r));
    for (const r of this.rows) if (changed.has(r.id)) changed.set(r.id, r);
    this.update({ conversations: refreshConversations(this.state.conversations, changed) });
    return [...changed.keys()];
  }

  private update(patch: Partial<ConversationListState>) {
    this.state = { ...this.state, ...patch };
    for (const listener of [...this.listeners]) listener();
  }
}

const BASE_SUBJECT = /^((re|fwd?)\s*:\s*)+/i;

// The key Group most likely gives the row's conversation. Only a guess to save a call: Group's answer decides.
function likelyKey(row: MessageSummary): string {
  const base = (row.subject ?? "").trim().replace(BASE_SUBJECT, "").trim().toLowerCase();
  return base ? `subject:${base}` : `id:${row.id}`;
}

interface Placed {
  row: MessageSummary;
  at: number;
}

// Each message once, where it was first listed, as Group counts it.
function firstOfEach(rows: readonly MessageSummary[]): Map<string, Placed> {
  const placed = new Map<string, Placed>();
  rows.forEach((row, at) => {
    if (!placed.has(row.id)) placed.set(row.id, { row, at });
  });
  return placed;
}

// Records are compared often and mostly with the same objects; each object is written out once.
const written = new WeakMap<object, string>();
function text(record: object): string {
  let t = written.get(record);
  if (t === undefined) {
    t = JSON.stringify(record);
    written.set(record, t);
  }
  return t;
}

function sameRecord(a: MessageSummary | undefined, b: MessageSummary): boolean {
  return a !== undefined && (a === b || text(a) === text(b));
}

// Group's order over conversations grouped apart: newest first, undated last, and in order of first listing
// where the dates agree.
function newestFirst(conversations: ConversationView[], rows: ReadonlyMap<string, Placed>): ConversationView[] {
  const placed = conversations.map((c) => {
    const time = c.date ? Date.parse(c.date) : NaN;
    return {
      c,
      time: Number.isNaN(time) ? -Infinity : time,
      at: Math.min(...c.messages.map((m) => rows.get(m.id)?.at ?? Infinity)),
    };
  });
  placed.sort((a, b) => (a.time === b.time ? a.at - b.at : b.time - a.time));
  return placed.map((p) => p.c);
}

function keepUnchanged(before: readonly ConversationView[], after: ConversationView[]): ConversationView[] {
  const shown = new Map(before.map((c) => [c.id, c]));
  return after.map((c) => {
    const old = shown.get(c.id);
    return old && text(old) === text(c) ? old : c;
  });
}
