import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { NOTICE_MS, useNotices } from "./use-notices";

function ctrlZ(init: KeyboardEventInit = { ctrlKey: true }) {
  const e = new KeyboardEvent("keydown", { key: "z", bubbles: true, cancelable: true, ...init });
  act(() => {
    document.body.dispatchEvent(e);
  });
  return e;
}

describe("notices", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("disappears 8 seconds after it was shown", () => {
    const { result } = renderHook(() => useNotices());
    act(() => result.current.show("Marked done"));
    act(() => vi.advanceTimersByTime(NOTICE_MS - 1));
    expect(result.current.toast?.message).toBe("Marked done");
    act(() => vi.advanceTimersByTime(1));
    expect(result.current.toast).toBeNull();
  });

  it("a second notice replaces the first and gets its own 8 seconds", () => {
    const { result } = renderHook(() => useNotices());
    act(() => result.current.show("first"));
    act(() => vi.advanceTimersByTime(5000));
    act(() => result.current.show("second"));
    const secondId = result.current.toast?.id;
    act(() => vi.advanceTimersByTime(5000));
    expect(result.current.toast).toMatchObject({ id: secondId, message: "second" });
    act(() => vi.advanceTimersByTime(3000));
    expect(result.current.toast).toBeNull();
  });

  it("Ctrl+Z or Cmd+Z runs the undo once, consumes the press and ends the notice", () => {
    const { result } = renderHook(() => useNotices());
    const later = vi.fn();
    window.addEventListener("keydown", later);
    try {
      for (const init of [{ ctrlKey: true }, { metaKey: true }]) {
        const undo = vi.fn();
        act(() => result.current.show("Moved to Trash", undo));
        const e = ctrlZ(init);
        expect(undo).toHaveBeenCalledTimes(1);
        expect(e.defaultPrevented).toBe(true);
        expect(result.current.toast).toBeNull();
        ctrlZ(init);
        expect(undo).toHaveBeenCalledTimes(1);
      }
      // Only the presses made without an undo on screen went further.
      expect(later).toHaveBeenCalledTimes(2);
    } finally {
      window.removeEventListener("keydown", later);
    }
  });

  it("Ctrl+Z passes through while the notice has no undo", () => {
    const { result } = renderHook(() => useNotices());
    act(() => result.current.show("Sent"));
    const e = ctrlZ();
    expect(e.defaultPrevented).toBe(false);
    expect(result.current.toast?.message).toBe("Sent");
  });

  it("the undo button runs the undo before the notice goes", () => {
    const { result } = renderHook(() => useNotices());
    let shownDuringUndo: unknown = "unset";
    const undo = vi.fn(() => {
      shownDuringUndo = result.current.toast?.message;
    });
    act(() => result.current.show("Marked done", undo));
    act(() => result.current.runUndo());
    expect(undo).toHaveBeenCalledTimes(1);
    expect(shownDuringUndo).toBe("Marked done");
    expect(result.current.toast).toBeNull();
  });

  it("an undo of a replaced notice is gone with it", () => {
    const { result } = renderHook(() => useNotices());
    const undo = vi.fn();
    act(() => result.current.show("Marked done", undo));
    act(() => result.current.show("Couldn’t move"));
    ctrlZ();
    expect(undo).not.toHaveBeenCalled();
  });
});
