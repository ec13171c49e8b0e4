// Answers kept per key for a while and shared by every view, so one key is asked for once at a time and
// every view of it updates together.
export const FRESH_MS = 600_000;

interface Entry<T> {
  value: T;
  at: number;
}

export class FreshCache<T> {
  private readonly entries = new Map<string, Entry<T>>();
  private readonly running = new Map<string, Promise<T>>();
  private readonly listeners = new Set<() => void>();
  private changes = 0;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };

  // For useSyncExternalStore: moves on with every stored answer.
  version = (): number => this.changes;

  value(key: string): T | undefined {
    return this.entries.get(key)?.value;
  }

  storedAt(key: string): number | undefined {
    return this.entries.get(key)?.at;
  }

  set(key: string, value: T, at: number = Date.now()) {
    this.entries.set(key, { value, at });
    this.notify();
  }

  // A fresh answer as it is, else the call already running, else a new call. A failure stores nothing and
  // reaches the caller, so the next ask tries again.
  ensure(key: string, load: () => Promise<T>, now: number = Date.now()): Promise<T> {
    const entry = this.entries.get(key);
    if (entry && now - entry.at < FRESH_MS) return Promise.resolve(entry.value);
    const pending = this.running.get(key);
    if (pending) return pending;
    const request = load()
      .then((value) => {
        this.entries.set(key, { value, at: Date.now() });
        return value;
      })
      .finally(() => {
        this.running.delete(key);
        this.notify();
      });
    this.running.set(key, request);
    return request;
  }

  clear() {
    this.entries.clear();
    this.running.clear();
    this.notify();
  }

  private notify() {
    this.changes++;
    for (const l of [...this.listeners]) l();
  }
}

export function cacheKey(me: string, address: string): string {
  return `${me.toLowerCase()}|${address.toLowerCase()}`;
}
