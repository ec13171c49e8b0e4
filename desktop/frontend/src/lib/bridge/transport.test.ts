import { afterEach, describe, expect, it, vi } from "vitest";
import { Bridge } from "./bridge";
import { DISPATCHER_NAME, HttpTransport, type WindowDispatcher, WindowTransport } from "./transport";

function jsonResponse(status: number, body: unknown) {
  return new Response(typeof body === "string" ? body : JSON.stringify(body), { status });
}

describe("serve-mode transport", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("posts the arguments as a JSON array with the token and a call id", async () => {
    const fetchMock = vi.fn(async () => jsonResponse(200, { result: "challenge-1" }));
    vi.stubGlobal("fetch", fetchMock);
    const b = new Bridge(new HttpTransport("tok"));
    const when = new Date(Date.UTC(2025, 2, 7, 9, 30, 0, 250));
    await expect(b.call("SignIn", ["http://s", "ada", when])).resolves.toBe("challenge-1");
    const [url, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe("/bridge/call/SignIn");
    expect(init.method).toBe("POST");
    expect(init.body).toBe('["http://s","ada","2025-03-07T09:30:00.250Z"]');
    const headers = init.headers as Record<string, string>;
    expect(headers["X-Zem-Token"]).toBe("tok");
    expect(headers["X-Zem-Call-Id"]).toMatch(/.+/);
  });

  it.each([
    [200, { error: "That address and password don’t match." }, "That address and password don’t match."],
    [400, { error: "wrong number of arguments" }, "wrong number of arguments"],
    [404, { error: "no such operation" }, "no such operation"],
    [401, "", "The call Meta failed (HTTP 401)."],
  ])("HTTP %d rejects with the error text", async (status, body, text) => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => jsonResponse(status, body)),
    );
    await expect(new Bridge(new HttpTransport("t")).call("Meta")).rejects.toThrow(text);
  });

  it("a result of null resolves to null", async () => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => jsonResponse(200, { result: null })),
    );
    await expect(new Bridge(new HttpTransport("t")).call("SignOut", ["a"])).resolves.toBeNull();
  });

  it("aborting cancels the call on the back end by its id", async () => {
    const calls: [string, RequestInit][] = [];
    vi.stubGlobal(
      "fetch",
      vi.fn((url: string, init: RequestInit) => {
        calls.push([url, init]);
        if (url.startsWith("/bridge/cancel/")) return Promise.resolve(new Response(null, { status: 204 }));
        return new Promise((_, reject) =>
          init.signal?.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError"))),
        );
      }),
    );
    const controller = new AbortController();
    const pending = new Bridge(new HttpTransport("t")).call("List", [], { signal: controller.signal });
    controller.abort();
    await expect(pending).rejects.toMatchObject({ name: "AbortError" });
    const callId = (calls[0][1].headers as Record<string, string>)["X-Zem-Call-Id"];
    expect(calls[1][0]).toBe(`/bridge/cancel/${callId}`);
    expect((calls[1][1].headers as Record<string, string>)["X-Zem-Token"]).toBe("t");
  });
});

class FakeEventSource {
  static last: FakeEventSource | null = null;
  listeners = new Map<string, Set<(e: MessageEvent) => void>>();
  closed = false;
  constructor(public url: string) {
    FakeEventSource.last = this;
  }
  addEventListener(name: string, l: (e: MessageEvent) => void) {
    if (!this.listeners.has(name)) this.listeners.set(name, new Set());
    this.listeners.get(name)!.add(l);
  }
  removeEventListener(name: string, l: (e: MessageEvent) => void) {
    this.listeners.get(name)?.delete(l);
  }
  close() {
    this.closed = true;
  }
  fire(name: string, data: string) {
    for (const l of this.listeners.get(name) ?? []) l(new MessageEvent(name, { data }));
  }
}

describe("serve-mode events", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("delivers payloads to every handler until each is removed", () => {
    vi.stubGlobal("EventSource", FakeEventSource);
    const b = new Bridge(new HttpTransport("a b"));
    const one = vi.fn();
    const two = vi.fn();
    const offOne = b.on("accounts:changed", one);
    const offTwo = b.on("accounts:changed", two);
    const source = FakeEventSource.last!;
    expect(source.url).toBe("/bridge/events?token=a%20b");
    source.fire("accounts:changed", JSON.stringify("Your session for a@b.c has ended. Sign in again."));
    expect(one).toHaveBeenCalledWith({ data: "Your session for a@b.c has ended. Sign in again." });
    offOne();
    offOne();
    source.fire("accounts:changed", '""');
    expect(one).toHaveBeenCalledTimes(1);
    expect(two).toHaveBeenLastCalledWith({ data: "" });
    offTwo();
    expect(source.closed).toBe(true);
  });

  it("tells each connection of the stream, the first and every reconnection, until told to stop", () => {
    vi.stubGlobal("EventSource", FakeEventSource);
    const b = new Bridge(new HttpTransport("t"));
    const connected = vi.fn();
    const off = b.onEventsConnected(connected);
    b.on("accounts:changed", () => undefined);
    const source = FakeEventSource.last!;
    source.fire("open", "");
    source.fire("open", "");
    expect(connected).toHaveBeenCalledTimes(2);
    off();
    source.fire("open", "");
    expect(connected).toHaveBeenCalledTimes(2);
  });
});

describe("desktop-window transport", () => {
  function setup(answer: (msg: { type: string; id: string; name?: string; args?: string }) => unknown) {
    const target: Record<string, unknown> = {};
    const posted: Record<string, unknown>[] = [];
    const handler = {
      postMessage: (m: unknown) => {
        posted.push(m as Record<string, unknown>);
        return Promise.resolve(answer(m as { type: string; id: string }));
      },
    };
    const bridge = new Bridge(new WindowTransport(handler, target));
    return { bridge, posted, dispatcher: target[DISPATCHER_NAME] as WindowDispatcher };
  }

  it("takes the answer from the message's reply, as JSON text or object", async () => {
    const { bridge, posted } = setup((m) =>
      m.name === "State" ? '{"result":{"accounts":[],"current":null,"default_server":""}}' : { error: "Nope." },
    );
    await expect(bridge.call("State")).resolves.toEqual({ accounts: [], current: null, default_server: "" });
    await expect(bridge.call("SwitchAccount", ["x"])).rejects.toThrow("Nope.");
    expect(posted[1]).toMatchObject({ type: "call", name: "SwitchAccount", args: '["x"]' });
  });

  it("takes a later answer through the dispatcher and cancels by id", async () => {
    const { bridge, posted, dispatcher } = setup(() => undefined);
    const first = bridge.call<string>("Avatar", ["a@b.c"]);
    await Promise.resolve();
    dispatcher.reply(String(posted[0].id), { result: "data:image/png;base64,AA==" });
    await expect(first).resolves.toBe("data:image/png;base64,AA==");

    const controller = new AbortController();
    const second = bridge.call("List", [], { signal: controller.signal });
    controller.abort();
    await expect(second).rejects.toMatchObject({ name: "AbortError" });
    expect(posted.at(-1)).toEqual({ type: "cancel", id: posted[1].id });
    dispatcher.reply(String(posted[1].id), { result: "late" });
  });

  it("dispatches events with their payloads", () => {
    const { bridge, dispatcher } = setup(() => undefined);
    const seen = vi.fn();
    const off = bridge.on("notification:discussion", seen);
    dispatcher.event("notification:discussion", "d-1");
    dispatcher.event("menu", "compose");
    off();
    dispatcher.event("notification:discussion", "d-2");
    expect(seen.mock.calls).toEqual([[{ data: "d-1" }]]);
  });
});

describe("serve-mode files", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("uploads chosen files as multipart parts named files, with the token", async () => {
    const fetchMock = vi.fn(async () =>
      jsonResponse(200, { result: [{ id: "p1", filename: "a.txt", content_type: "text/plain", size: 3 }] }),
    );
    vi.stubGlobal("fetch", fetchMock);
    const b = new Bridge(new HttpTransport("tok"));
    expect(b.mode).toBe("serve");
    const picked = await b.uploadFiles([new File(["abc"], "a.txt", { type: "text/plain" })]);
    expect(picked).toEqual([{ id: "p1", filename: "a.txt", content_type: "text/plain", size: 3 }]);
    const [url, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe("/bridge/files/pick");
    expect((init.headers as Record<string, string>)["X-Zem-Token"]).toBe("tok");
    const parts = (init.body as FormData).getAll("files") as File[];
    expect(parts.map((f) => f.name)).toEqual(["a.txt"]);
  });

  it("builds download addresses with the path and token encoded", () => {
    const b = new Bridge(new HttpTransport("t&k"));
    expect(b.downloadUrl("/tmp/zem-mail-1/a b.pdf")).toBe(
      "/bridge/files/download?path=%2Ftmp%2Fzem-mail-1%2Fa+b.pdf&token=t%26k",
    );
  });

  it("the window has no uploads or download addresses", async () => {
    const b = new Bridge(new WindowTransport({ postMessage: () => undefined }, {}));
    expect(b.mode).toBe("window");
    expect(b.downloadUrl("/x")).toBe("");
    await expect(b.uploadFiles([])).rejects.toThrow("Uploads need serve mode.");
  });
});
