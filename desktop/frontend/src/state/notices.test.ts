import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createAppStore } from "./app-store";
import { listenForUndo, NOTICE_MS } from "./notices";

function ctrlZ(init: KeyboardEventInit = { ctrlKey: true }) {
  const e = new KeyboardEvent("keydown", { key: "z", bubbles: true, cancelable: true, ...init });
  document.body.dispatchEvent(e);
  return e;
}

describe("notices", () => {
  let stopListening = () => {};
  function start() {
    const { store } = createAppStore();
    stopListening = listenForUndo(store);
    return { app: () => store.getState() };
  }

  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    stopListening();
    vi.useRealTimers();
  });

  it("disappears 8 seconds after it was shown", () => {
    const { app } = start();
    app().show("Marked done");
    vi.advanceTimersByTime(NOTICE_MS - 1);
    expect(app().toast?.message).toBe("Marked done");
    vi.advanceTimersByTime(1);
    expect(app().toast).toBeNull();
  });

  it("a second notice replaces the first and gets its own 8 seconds", () => {
    const { app } = start();
    app().show("first");
    vi.advanceTimersByTime(5000);
    app().show("second");
    const secondId = app().toast?.id;
    vi.advanceTimersByTime(5000);
    expect(app().toast).toMatchObject({ id: secondId, message: "second" });
    vi.advanceTimersByTime(3000);
    expect(app().toast).toBeNull();
  });

  it("Ctrl+Z or Cmd+Z runs the undo once, consumes the press and ends the notice", () => {
    const { app } = start();
    const later = vi.fn();
    window.addEventListener("keydown", later);
    try {
      for (const init of [{ ctrlKey: true }, { metaKey: true }]) {
        const undo = vi.fn();
        app().show("Moved to Trash", undo);
        const e = ctrlZ(init);
        expect(undo).toHaveBeenCalledTimes(1);
        expect(e.defaultPrevented).toBe(true);
        expect(app().toast).toBeNull();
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
    const { app } = start();
    app().show("Sent");
    const e = ctrlZ();
    expect(e.defaultPrevented).toBe(false);
    expect(app().toast?.message).toBe("Sent");
  });

  it("the undo button runs the undo before the notice goes", () => {
    const { app } = start();
    let shownDuringUndo: unknown = "unset";
    const undo = vi.fn(() => {
      shownDuringUndo = app().toast?.message;
    });
    app().show("Marked done", undo);
    app().runUndo();
    expect(undo).toHaveBeenCalledTimes(1);
    expect(shownDuringUndo).toBe("Marked done");
    expect(app().toast).toBeNull();
  });

  it("a notice shown by the undo itself stays", () => {
    const { app } = start();
    app().show("Archived", () => app().show("Couldn’t undo"));
    app().runUndo();
    expect(app().toast?.message).toBe("Couldn’t undo");
    vi.advanceTimersByTime(NOTICE_MS - 1);
    expect(app().toast?.message).toBe("Couldn’t undo");
  });

  it("an undo of a replaced notice is gone with it", () => {
    const { app } = start();
    const undo = vi.fn();
    app().show("Marked done", undo);
    app().show("Couldn’t move");
    ctrlZ();
    expect(undo).not.toHaveBeenCalled();
  });

  it("dismissing ends the notice at once, and its timer touches no later notice", () => {
    const { app } = start();
    app().show("first");
    app().dismissToast();
    expect(app().toast).toBeNull();
    vi.advanceTimersByTime(4000);
    app().show("second");
    vi.advanceTimersByTime(NOTICE_MS - 1);
    expect(app().toast?.message).toBe("second");
  });
});
