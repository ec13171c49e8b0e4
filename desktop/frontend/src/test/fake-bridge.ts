import { Bridge, setBridge } from "@/lib/bridge/bridge";
import type { EventHandler, Transport } from "@/lib/bridge/transport";

export type Operation = (...args: unknown[]) => unknown;

// A back end in memory: operations answer through the same path as the real transports.
export class FakeTransport implements Transport {
  calls: { name: string; args: unknown[] }[] = [];
  cancelled: string[] = [];
  private handlers = new Map<string, Set<EventHandler>>();

  constructor(public ops: Record<string, Operation> = {}) {}

  async call(name: string, argsJson: string): Promise<unknown> {
    const args = JSON.parse(argsJson) as unknown[];
    this.calls.push({ name, args });
    const op = this.ops[name];
    if (!op) throw new Error(`no operation ${name}`);
    return (await op(...args)) ?? null;
  }

  cancel(callId: string) {
    this.cancelled.push(callId);
  }

  listen(name: string, handler: EventHandler) {
    let set = this.handlers.get(name);
    if (!set) this.handlers.set(name, (set = new Set()));
    set.add(handler);
    return () => void set.delete(handler);
  }

  emit(name: string, data: unknown) {
    for (const h of [...(this.handlers.get(name) ?? [])]) h(data);
  }

  listenerCount(name: string) {
    return this.handlers.get(name)?.size ?? 0;
  }

  callsOf(name: string) {
    return this.calls.filter((c) => c.name === name);
  }
}

export function installFakeBridge(ops: Record<string, Operation> = {}): FakeTransport {
  const transport = new FakeTransport(ops);
  setBridge(new Bridge(transport));
  return transport;
}

// A promise whose settling the test controls.
export function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
