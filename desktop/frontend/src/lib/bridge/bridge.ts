import {
  BridgeCancelledError,
  HttpTransport,
  type ScriptMessageHandler,
  type Transport,
  WindowTransport,
} from "./transport";
import type { BridgeEventName, BridgeEvents } from "./types";

export interface CallOptions {
  // Aborting the signal cancels the call on the back end and rejects its promise.
  signal?: AbortSignal;
}

export interface BridgeEvent<T> {
  data: T;
}

export class Bridge {
  private nextId = 1;
  private readonly prefix = Math.random().toString(36).slice(2, 10);

  constructor(private readonly transport: Transport) {}

  call<T>(name: string, args: unknown[] = [], options: CallOptions = {}): Promise<T> {
    const callId = `${this.prefix}-${this.nextId++}`;
    const controller = new AbortController();
    const outer = options.signal;
    if (outer?.aborted) return Promise.reject(new BridgeCancelledError());
    const onAbort = () => {
      controller.abort();
      this.transport.cancel(callId);
    };
    outer?.addEventListener("abort", onAbort, { once: true });
    // Dates become ISO 8601 text in UTC with milliseconds through their toJSON.
    const argsJson = JSON.stringify(args);
    return this.transport
      .call(name, argsJson, callId, controller.signal)
      .then(
        (result) => {
          if (outer?.aborted) throw new BridgeCancelledError();
          return result as T;
        },
        (err) => {
          if (outer?.aborted) throw new BridgeCancelledError();
          throw err;
        },
      )
      .finally(() => outer?.removeEventListener("abort", onAbort));
  }

  // Where the page runs: in the desktop window, or in a browser against serve mode.
  get mode(): "window" | "serve" | "other" {
    const t = this.transport as Partial<HttpTransport | WindowTransport>;
    return t.mode ?? "other";
  }

  // Serve mode: sends files the user chose in the page; the answer is a list of picked attachments.
  uploadFiles<T>(files: readonly File[]): Promise<T> {
    if (!(this.transport instanceof HttpTransport)) return Promise.reject(new Error("Uploads need serve mode."));
    return this.transport.upload(files) as Promise<T>;
  }

  // Serve mode: where the browser fetches a file that SaveAttachment wrote; empty in the window.
  downloadUrl(path: string): string {
    return this.transport instanceof HttpTransport ? this.transport.downloadUrl(path) : "";
  }

  on<K extends BridgeEventName>(name: K, handler: (event: BridgeEvent<BridgeEvents[K]>) => void): () => void {
    return this.transport.listen(name, (data) => handler({ data: data as BridgeEvents[K] }));
  }

  // Each (re)connection of an event stream that may have missed events; what they would have told must be read
  // again. Never runs in the window, which loses none.
  onEventsConnected(handler: () => void): () => void {
    return this.transport.onEventsConnected?.(handler) ?? (() => undefined);
  }
}

interface WebkitWindow {
  webkit?: { messageHandlers?: { zem?: ScriptMessageHandler } };
}

function detect(): Bridge {
  const w = globalThis as unknown as WebkitWindow;
  const handler = w.webkit?.messageHandlers?.zem;
  if (handler) {
    const transport = new WindowTransport(handler);
    installWindowBehaviour(transport);
    return new Bridge(transport);
  }
  installDropHighlight();
  return new Bridge(new HttpTransport(takeServeToken()));
}

const TOKEN_KEY = "zem-bridge-token";

function tabStorage(): Storage | undefined {
  try {
    return globalThis.sessionStorage;
  } catch {
    return undefined;
  }
}

// Serve mode's token arrives in the page's address. It moves into the tab's session storage (a reload still
// finds it; other tabs and no request ever see it) and leaves the address, so that nothing the page loads can
// be handed the address with it.
export function takeServeToken(
  location: Location | undefined = globalThis.location,
  history: History | undefined = globalThis.history,
  storage: Storage | undefined = tabStorage(),
): string {
  if (!location) return "";
  const url = new URL(location.href);
  const given = url.searchParams.get("token");
  if (given === null) return storage?.getItem(TOKEN_KEY) ?? "";
  try {
    storage?.setItem(TOKEN_KEY, given);
  } catch {
    // Storage may be refused; the token then lasts as long as this page.
  }
  dropServeTokenFromAddress(location, history);
  return given;
}

// The router, when it starts after the token was taken, puts back the address it started with; so this runs
// again once it has (the router then keeps the address given here).
export function dropServeTokenFromAddress(
  location: Location | undefined = globalThis.location,
  history: History | undefined = globalThis.history,
) {
  if (!location) return;
  const url = new URL(location.href);
  if (!url.searchParams.has("token")) return;
  url.searchParams.delete("token");
  history?.replaceState(history.state, "", url.pathname + url.search + url.hash);
}

let current: Bridge | null = null;

export function bridge(): Bridge {
  if (!current) current = detect();
  return current;
}

// Tests and tools put their own transport in place.
export function setBridge(next: Bridge | null) {
  current = next;
}

const DRAG_EXCLUDED = 'button, input, textarea, select, a, [role="button"], [role="tab"], .no-drag';

export function installWindowBehaviour(transport: WindowTransport) {
  if (typeof document === "undefined") return;
  document.addEventListener("mousedown", (e) => {
    if (e.button !== 0 || e.defaultPrevented) return;
    const target = e.target instanceof Element ? e.target : null;
    if (!target || !target.closest(".drag") || target.closest(DRAG_EXCLUDED)) return;
    transport.startDrag();
  });
  // The window's web view shows a desktop's file drag as a list of file URIs, never as "Files".
  installDropHighlight(true);
}

let dropHighlightInstalled = false;

// Marks the drop target under dragged files; the drop itself is the shell's (window) or ignored (browser).
// With `uriLists`, a URI list dragged in from outside the page counts as files too.
export function installDropHighlight(uriLists = false) {
  if (dropHighlightInstalled || typeof document === "undefined") return;
  dropHighlightInstalled = true;
  let active: HTMLElement | null = null;
  // A link or text dragged within the page keeps its usual drop.
  let fromPage = false;
  document.addEventListener("dragstart", () => (fromPage = true));
  document.addEventListener("dragend", () => (fromPage = false));
  const setActive = (el: HTMLElement | null) => {
    if (active === el) return;
    active?.classList.remove("file-drop-target-active");
    active = el;
    active?.classList.add("file-drop-target-active");
  };
  const hasFiles = (e: DragEvent) => {
    const types = Array.from(e.dataTransfer?.types ?? []);
    return types.includes("Files") || (uriLists && !fromPage && types.includes("text/uri-list"));
  };
  document.addEventListener("dragover", (e) => {
    if (!hasFiles(e)) return;
    e.preventDefault();
    const target = e.target instanceof Element ? e.target.closest<HTMLElement>("[data-file-drop-target]") : null;
    setActive(target);
  });
  document.addEventListener("dragleave", (e) => {
    if (e.relatedTarget === null) setActive(null);
  });
  document.addEventListener("drop", (e) => {
    if (hasFiles(e)) e.preventDefault();
    setActive(null);
    // The dragged element may have left the page, and its dragend with it.
    fromPage = false;
  });
}
