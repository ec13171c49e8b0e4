// The server reports one change as several events (a move touches two mailboxes, each reported on its own), and
// they reach the page as separate messages. Whoever reloads on a change hears one notice for the whole burst.
export const BURST_MS = 100;

export class ChangeSignal {
  private readonly listeners = new Set<() => void>();
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly burstMs = BURST_MS) {}

  subscribe(listener: () => void): () => void {
    // A wrapper per registration, so one function subscribed twice is removed once.
    const entry = () => listener();
    this.listeners.add(entry);
    return () => {
      this.listeners.delete(entry);
    };
  }

  // A report from the back end: the listeners hear of it once the burst it belongs to is over.
  report() {
    if (this.timer === null) this.timer = setTimeout(() => this.notify(), this.burstMs);
  }

  // At once, for a change the user asked for; a burst still gathering is part of it.
  notify() {
    this.cancel();
    for (const listener of [...this.listeners]) listener();
  }

  // Drops a burst still gathering, for a signal whose listeners are going away.
  cancel() {
    if (this.timer === null) return;
    clearTimeout(this.timer);
    this.timer = null;
  }
}
