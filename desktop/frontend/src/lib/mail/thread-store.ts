import { api, type Api } from "@/lib/bridge/api";
import type { ConversationView, Discussion, Message, MessageSummary, QuotedSplit } from "@/lib/bridge/types";
import { errorText } from "@/lib/errors";
import { isHtmlBody } from "./body";
import { FLAGGED, withFlag } from "./flags";
import { byDate, initiallyUnfolded, threadMessages } from "./thread";

export type ThreadCalls = Pick<Api, "Thread" | "Message" | "SplitQuoted">;

export interface MessageBody {
  message: Message;
  // Only for bodies shown as plain text.
  split?: QuotedSplit;
}

export interface ThreadState {
  messages: MessageSummary[];
  bodies: Readonly<Record<string, MessageBody>>;
  expanded: string[];
  discussions: Discussion[];
  canDiscuss: boolean;
  error: string;
}

// One shown conversation: its messages, which of them are unfolded, their bodies and its discussions.
export class ThreadStore {
  state: ThreadState;
  private generation = 0;
  private readonly fetching = new Map<string, Promise<void>>();
  private readonly listeners = new Set<() => void>();

  constructor(
    readonly conversation: ConversationView,
    private readonly calls: ThreadCalls = api,
  ) {
    this.state = {
      messages: byDate(conversation.messages),
      bodies: {},
      expanded: [],
      discussions: [],
      canDiscuss: false,
      error: "",
    };
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  // Loading again keeps what the user unfolded and the bodies already at hand.
  async load(): Promise<void> {
    const generation = ++this.generation;
    let messages = this.state.messages;
    // The bodies to unfold are known from the conversation already; asking for them only after the thread
    // answers would put two round trips before the latest body.
    const early = this.fetchBodies(initiallyUnfolded(messages));
    try {
      const view = await this.calls.Thread(this.conversation.mailbox, this.conversation.subject);
      if (generation !== this.generation) return;
      messages = threadMessages(view.messages, this.conversation.messages);
      this.update({ messages, discussions: view.discussions ?? [], canDiscuss: view.can_discuss });
    } catch (err) {
      if (generation !== this.generation) return;
      this.update({ error: errorText(err) });
    }
    const present = new Set(messages.map((m) => m.id));
    const expanded = [
      ...new Set([...this.state.expanded.filter((id) => present.has(id)), ...initiallyUnfolded(messages)]),
    ];
    this.update({ expanded });
    await Promise.all([early, this.fetchBodies(expanded)]);
  }

  // Newest first: the latest body is the one the reader shows first, and requests beyond the browser's
  // connections wait their turn.
  private fetchBodies(ids: readonly string[]): Promise<unknown> {
    return Promise.all([...ids].reverse().map((id) => this.fetchBody(id)));
  }

  async toggle(id: string): Promise<void> {
    if (this.state.expanded.includes(id)) {
      this.update({ expanded: this.state.expanded.filter((e) => e !== id) });
      return;
    }
    this.update({ expanded: [...this.state.expanded, id] });
    await this.fetchBody(id);
  }

  // At most one fetch per message at a time, and none once its body is here; a failure allows a retry.
  fetchBody(id: string): Promise<void> {
    if (this.state.bodies[id]) return Promise.resolve();
    const running = this.fetching.get(id);
    if (running) return running;
    const summary = this.state.messages.find((m) => m.id === id);
    if (!summary) return Promise.resolve();
    const fetch = this.fetchSummary(summary).finally(() => this.fetching.delete(id));
    this.fetching.set(id, fetch);
    return fetch;
  }

  // The full message for a reply or forward: the fetched body, else fetched now; a failure rejects.
  async fullMessage(id: string): Promise<Message> {
    await this.fetchBody(id);
    const body = this.state.bodies[id];
    if (body) return body.message;
    const summary = this.state.messages.find((m) => m.id === id);
    return this.calls.Message(summary?.mailbox || this.conversation.mailbox, id);
  }

  // Only the discussions change; a failure leaves them as they were.
  async refreshDiscussions(): Promise<void> {
    try {
      const view = await this.calls.Thread(this.conversation.mailbox, this.conversation.subject);
      this.update({ discussions: view.discussions ?? [], canDiscuss: view.can_discuss });
    } catch {
      // The next change tries again.
    }
  }

  replaceDiscussion(discussion: Discussion) {
    this.update({ discussions: this.state.discussions.map((d) => (d.id === discussion.id ? discussion : d)) });
  }

  removeDiscussion(id: string) {
    this.update({ discussions: this.state.discussions.filter((d) => d.id !== id) });
  }

  setStarredLocally(on: boolean) {
    this.update({ messages: this.state.messages.map((m) => withFlag(m, FLAGGED, on)) });
  }

  private async fetchSummary(summary: MessageSummary): Promise<void> {
    try {
      const message = await this.calls.Message(summary.mailbox || this.conversation.mailbox, summary.id);
      const split = isHtmlBody(message) ? undefined : await this.calls.SplitQuoted(message.body_text ?? "");
      this.update({ bodies: { ...this.state.bodies, [summary.id]: split ? { message, split } : { message } } });
    } catch (err) {
      this.update({ error: errorText(err) });
    }
  }

  private update(patch: Partial<ThreadState>) {
    this.state = { ...this.state, ...patch };
    for (const listener of [...this.listeners]) listener();
  }
}

// Once the latest body is here, a thread of several messages scrolls to it (the view does it once).
export function latestBodyArrived(state: ThreadState): boolean {
  const latest = state.messages.at(-1);
  return state.messages.length >= 2 && !!latest && !!state.bodies[latest.id];
}
