// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ChangeSignal } from "./change-signal";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

function heard() {
  const signal = new ChangeSignal(100);
  const listener = vi.fn();
  const stop = signal.subscribe(listener);
  return { signal, listener, stop };
}

describe("ChangeSignal", () => {
  it("tells its listeners once for a burst of reports, when the burst is over", () => {
    const { signal, listener } = heard();
    signal.report();
    vi.advanceTimersByTime(60);
    signal.report();
    signal.report();
    expect(listener).not.toHaveBeenCalled();
    vi.advanceTimersByTime(40);
    expect(listener).toHaveBeenCalledTimes(1);
    signal.report();
    vi.advanceTimersByTime(100);
    expect(listener).toHaveBeenCalledTimes(2);
  });

  it("tells at once when notified, taking a gathering burst along", () => {
    const { signal, listener } = heard();
    signal.report();
    signal.notify();
    expect(listener).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1000);
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it("tells no one who stopped listening, and nothing of a cancelled burst", () => {
    const { signal, listener, stop } = heard();
    const other = vi.fn();
    signal.subscribe(other);
    signal.report();
    signal.cancel();
    vi.advanceTimersByTime(1000);
    expect(other).not.toHaveBeenCalled();
    stop();
    signal.notify();
    expect(listener).not.toHaveBeenCalled();
    expect(other).toHaveBeenCalledTimes(1);
  });
});
