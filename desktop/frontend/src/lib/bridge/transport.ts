// The two ways the page reaches the back end: the desktop window's script message handler, or the
// loopback HTTP server of serve mode. Views never see which one is in use.

export type EventHandler = (data: unknown) => void;

export interface Transport {
  // Resolves with the operation's result; rejects with an Error whose message is the operation's error text.
  call(name: string, argsJson: string, callId: string, signal: AbortSignal): Promise<unknown>;
  cancel(callId: string): void;
  listen(name: string, handler: EventHandler): () => void;
  // Runs each time the event stream (re)connects, when events sent while it was away are lost; absent where
  // no event can be lost.
  onEventsConnected?(handler: () => void): () => void;
}

export class BridgeCancelledError extends Error {
  constructor() {
    super("The call was cancelled.");
    this.name = "AbortError";
  }
}

interface Answer {
  result?: unknown;
  error?: unknown;
}

function readAnswer(raw: unknown): Answer | undefined {
  let value = raw;
  if (typeof value === "string") {
    try {
      value = JSON.parse(value);
    } catch {
      return undefined;
    }
  }
  if (value && typeof value === "object") return value as Answer;
  return undefined;
}

function settle(answer: Answer | undefined, name: string): unknown {
  if (!answer) throw new Error(`The answer to ${name} could not be read.`);
  if (answer.error !== undefined && answer.error !== null) throw new Error(String(answer.error));
  return answer.result ?? null;
}

function parseEventData(text: string): unknown {
  if (text === "") return "";
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

// A set of handlers per event name, so one source of events feeds every listener.
class HandlerTable {
  private table = new Map<string, Set<EventHandler>>();

  add(name: string, handler: EventHandler): { first: boolean; remove: () => boolean } {
    let set = this.table.get(name);
    const first = !set;
    if (!set) {
      set = new Set();
      this.table.set(name, set);
    }
    // A wrapper gives each registration its own identity, so one function registered twice is removed once.
    const entry: EventHandler = (data) => handler(data);
    set.add(entry);
    return {
      first,
      remove: () => {
        const current = this.table.get(name);
        if (!current || !current.delete(entry)) return false;
        if (current.size === 0) this.table.delete(name);
        return current.size === 0;
      },
    };
  }

  dispatch(name: string, data: unknown) {
    const set = this.table.get(name);
    if (!set) return;
    for (const handler of [...set]) {
      try {
        handler(data);
      } catch (err) {
        console.error(`handler of ${name}:`, err);
      }
    }
  }
}

export class HttpTransport implements Transport {
  readonly mode = "serve" as const;
  private handlers = new HandlerTable();
  private events: EventSource | null = null;
  private eventListeners = new Map<string, (e: MessageEvent) => void>();
  private connectedHandlers = new Set<() => void>();

  constructor(
    private readonly token: string,
    private readonly base = "",
  ) {}

  private headers(callId?: string): Record<string, string> {
    const h: Record<string, string> = { "Content-Type": "application/json", "X-Zem-Token": this.token };
    if (callId) h["X-Zem-Call-Id"] = callId;
    return h;
  }

  async call(name: string, argsJson: string, callId: string, signal: AbortSignal): Promise<unknown> {
    let response: Response;
    try {
      response = await fetch(`${this.base}/bridge/call/${encodeURIComponent(name)}`, {
        method: "POST",
        headers: this.headers(callId),
        body: argsJson,
        signal,
      });
    } catch (err) {
      if (signal.aborted) throw new BridgeCancelledError();
      throw new Error("Zem Mail isn’t answering.", { cause: err });
    }
    let answer: Answer | undefined;
    try {
      answer = readAnswer(await response.text());
    } catch {
      if (signal.aborted) throw new BridgeCancelledError();
    }
    if (!answer && !response.ok) throw new Error(`The call ${name} failed (HTTP ${response.status}).`);
    return settle(answer, name);
  }

  // Serve mode has no file dialog: picked files travel to the back end as a multipart upload.
  async upload(files: readonly File[]): Promise<unknown> {
    const form = new FormData();
    for (const f of files) form.append("files", f, f.name);
    let response: Response;
    try {
      response = await fetch(`${this.base}/bridge/files/pick`, {
        method: "POST",
        headers: { "X-Zem-Token": this.token },
        body: form,
      });
    } catch (err) {
      throw new Error("Zem Mail isn’t answering.", { cause: err });
    }
    const answer = readAnswer(await response.text().catch(() => ""));
    if (!answer && !response.ok) throw new Error(`The upload failed (HTTP ${response.status}).`);
    return settle(answer, "the upload");
  }

  downloadUrl(path: string): string {
    const query = new URLSearchParams({ path, token: this.token });
    return `${this.base}/bridge/files/download?${query.toString()}`;
  }

  cancel(callId: string): void {
    void fetch(`${this.base}/bridge/cancel/${encodeURIComponent(callId)}`, {
      method: "POST",
      headers: this.headers(),
    }).catch(() => undefined);
  }

  listen(name: string, handler: EventHandler): () => void {
    const { first, remove } = this.handlers.add(name, handler);
    if (first) {
      const events = this.ensureEvents();
      const listener = (e: MessageEvent) => this.handlers.dispatch(name, parseEventData(String(e.data ?? "")));
      this.eventListeners.set(name, listener);
      events.addEventListener(name, listener as EventListener);
    }
    let removed = false;
    return () => {
      if (removed) return;
      removed = true;
      if (!remove()) return;
      const listener = this.eventListeners.get(name);
      this.eventListeners.delete(name);
      if (listener && this.events) this.events.removeEventListener(name, listener as EventListener);
      if (this.eventListeners.size === 0 && this.events) {
        this.events.close();
        this.events = null;
      }
    };
  }

  onEventsConnected(handler: () => void): () => void {
    const entry = () => handler();
    this.connectedHandlers.add(entry);
    return () => this.connectedHandlers.delete(entry);
  }

  private ensureEvents(): EventSource {
    if (!this.events) {
      this.events = new EventSource(`${this.base}/bridge/events?token=${encodeURIComponent(this.token)}`);
      this.events.addEventListener("open", () => {
        for (const handler of [...this.connectedHandlers]) handler();
      });
    }
    return this.events;
  }
}

export interface ScriptMessageHandler {
  postMessage(message: unknown): Promise<unknown> | unknown;
}

// What the native side calls back into; the name is fixed in docs/bridge-window.md.
export interface WindowDispatcher {
  reply(callId: string, answer: unknown): void;
  event(name: string, data: unknown): void;
  dropTargetAt(x: number, y: number): string;
}

export const DISPATCHER_NAME = "__zemBridge";

interface Pending {
  resolve: (value: unknown) => void;
  reject: (err: Error) => void;
  name: string;
}

export class WindowTransport implements Transport {
  readonly mode = "window" as const;
  private handlers = new HandlerTable();
  private pending = new Map<string, Pending>();

  constructor(
    private readonly handler: ScriptMessageHandler,
    target: Record<string, unknown> = globalThis as unknown as Record<string, unknown>,
  ) {
    const dispatcher: WindowDispatcher = {
      reply: (callId, answer) => this.finish(callId, answer),
      event: (name, data) => this.handlers.dispatch(name, typeof data === "string" ? parseEventData(data) : data),
      dropTargetAt: (x, y) => dropTargetIdAt(x, y),
    };
    target[DISPATCHER_NAME] = dispatcher;
  }

  call(name: string, argsJson: string, callId: string, signal: AbortSignal): Promise<unknown> {
    return new Promise((resolve, reject) => {
      if (signal.aborted) {
        reject(new BridgeCancelledError());
        return;
      }
      this.pending.set(callId, { resolve, reject, name });
      let posted: unknown;
      try {
        posted = this.handler.postMessage({ type: "call", id: callId, name, args: argsJson });
      } catch (err) {
        this.pending.delete(callId);
        reject(err instanceof Error ? err : new Error(String(err)));
        return;
      }
      // The native side answers either as the message's reply or later through the dispatcher's reply().
      Promise.resolve(posted).then(
        (reply) => {
          if (reply !== undefined && reply !== null && reply !== "") this.finish(callId, reply);
        },
        (err) => {
          const p = this.pending.get(callId);
          if (!p) return;
          this.pending.delete(callId);
          p.reject(new Error(err instanceof Error ? err.message : String(err)));
        },
      );
    });
  }

  cancel(callId: string): void {
    const p = this.pending.get(callId);
    if (p) {
      this.pending.delete(callId);
      p.reject(new BridgeCancelledError());
    }
    try {
      void Promise.resolve(this.handler.postMessage({ type: "cancel", id: callId })).catch(() => undefined);
    } catch {
      // The native side may already be gone while the page unloads.
    }
  }

  listen(name: string, handler: EventHandler): () => void {
    const { remove } = this.handlers.add(name, handler);
    let removed = false;
    return () => {
      if (removed) return;
      removed = true;
      remove();
    };
  }

  // Asks the native window to start moving itself.
  startDrag(): void {
    try {
      void Promise.resolve(this.handler.postMessage({ type: "drag" })).catch(() => undefined);
    } catch {
      // Ignored: dragging is a convenience.
    }
  }

  private finish(callId: string, raw: unknown) {
    const p = this.pending.get(callId);
    if (!p) return;
    this.pending.delete(callId);
    try {
      p.resolve(settle(readAnswer(raw), p.name));
    } catch (err) {
      p.reject(err as Error);
    }
  }
}

export function dropTargetIdAt(x: number, y: number): string {
  if (typeof document === "undefined" || typeof document.elementFromPoint !== "function") return "";
  const el = document.elementFromPoint(x, y);
  const target = el?.closest<HTMLElement>("[data-file-drop-target]");
  return target?.id ?? "";
}
