import { act, fireEvent, render } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { type ShortcutMap, useShortcuts } from "./use-shortcuts";

function Bindings({ map, enabled, children }: { map: ShortcutMap; enabled?: boolean; children?: React.ReactNode }) {
  useShortcuts(map, enabled);
  return <div>{children}</div>;
}

function press(key: string, init: KeyboardEventInit = {}, target: EventTarget = document.body) {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init });
  act(() => {
    target.dispatchEvent(event);
  });
  return event;
}

describe("useShortcuts", () => {
  it("runs the action of a plain key and takes the press", () => {
    const c = vi.fn();
    render(<Bindings map={{ c }} />);
    const e = press("c");
    expect(c).toHaveBeenCalledTimes(1);
    expect(e.defaultPrevented).toBe(true);
  });

  it("leaves unbound keys alone", () => {
    render(<Bindings map={{ c: vi.fn() }} />);
    expect(press("x").defaultPrevented).toBe(false);
  });

  it("names keys with mod+ and shift+ as the table says", () => {
    const map = {
      "mod+k": vi.fn(),
      "shift+ArrowDown": vi.fn(),
      "?": vi.fn(),
      "#": vi.fn(),
      Escape: vi.fn(),
    };
    render(<Bindings map={map} />);
    press("k", { ctrlKey: true });
    press("k", { metaKey: true });
    press("ArrowDown", { shiftKey: true });
    press("?", { shiftKey: true }); // one-character keys carry no shift+
    press("#", { shiftKey: true });
    press("Escape");
    expect(map["mod+k"]).toHaveBeenCalledTimes(2);
    expect(map["shift+ArrowDown"]).toHaveBeenCalledTimes(1);
    expect(map["?"]).toHaveBeenCalledTimes(1);
    expect(map["#"]).toHaveBeenCalledTimes(1);
    expect(map.Escape).toHaveBeenCalledTimes(1);
  });

  it("falls back to the lower-case name, and ignores Alt", () => {
    const s = vi.fn();
    render(<Bindings map={{ s }} />);
    press("S", { shiftKey: true });
    expect(s).toHaveBeenCalledTimes(1);
    expect(press("s", { altKey: true }).defaultPrevented).toBe(false);
    expect(s).toHaveBeenCalledTimes(1);
  });

  it("lets plain keys reach text fields but not mod keys", () => {
    const c = vi.fn();
    const k = vi.fn();
    const { getByRole, getByTestId } = render(
      <Bindings map={{ c, "mod+k": k }}>
        <input aria-label="field" />
        <textarea aria-label="area" />
        <select aria-label="choice" />
        <div data-testid="editable" contentEditable suppressContentEditableWarning />
        <input type="checkbox" aria-label="box" />
      </Bindings>,
    );
    for (const el of [
      getByRole("textbox", { name: "field" }),
      getByRole("textbox", { name: "area" }),
      getByRole("combobox"),
      getByTestId("editable"),
    ]) {
      el.focus();
      expect(press("c", {}, el).defaultPrevented).toBe(false);
    }
    expect(c).not.toHaveBeenCalled();

    const field = getByRole("textbox", { name: "field" });
    field.focus();
    press("k", { ctrlKey: true }, field);
    expect(k).toHaveBeenCalledTimes(1);

    const box = getByRole("checkbox");
    box.focus();
    press("c", {}, box);
    expect(c).toHaveBeenCalledTimes(1);
  });

  it.each(["dialog", "menu", "listbox"])("holds plain keys while a %s is open", (role) => {
    const c = vi.fn();
    const mod = vi.fn();
    render(
      <Bindings map={{ c, "mod+1": mod }}>
        <div role={role} />
      </Bindings>,
    );
    press("c");
    press("1", { ctrlKey: true });
    expect(c).not.toHaveBeenCalled();
    expect(mod).toHaveBeenCalledTimes(1);
  });

  it("skips presses another handler took and presses of a composition", () => {
    const c = vi.fn();
    render(<Bindings map={{ c }} />);
    const taker = (e: Event) => e.preventDefault();
    document.body.addEventListener("keydown", taker);
    press("c");
    document.body.removeEventListener("keydown", taker);
    press("c", { isComposing: true });
    expect(c).not.toHaveBeenCalled();
  });

  it("gives the press to the innermost binding, also when it mounts later", () => {
    const outer = { e: vi.fn(), x: vi.fn() };
    const inner = { e: vi.fn() };
    function Tree({ showInner }: { showInner: boolean }) {
      return <Bindings map={outer}>{showInner && <Bindings map={inner} />}</Bindings>;
    }
    const { rerender } = render(<Tree showInner />);
    press("e");
    expect(inner.e).toHaveBeenCalledTimes(1);
    expect(outer.e).not.toHaveBeenCalled();
    press("x");
    expect(outer.x).toHaveBeenCalledTimes(1);

    rerender(<Tree showInner={false} />);
    press("e");
    expect(outer.e).toHaveBeenCalledTimes(1);

    rerender(<Tree showInner />);
    press("e");
    expect(inner.e).toHaveBeenCalledTimes(2);
    expect(outer.e).toHaveBeenCalledTimes(1);
  });

  it("reads the map at the time of the press and stops when disabled", () => {
    const seen: number[] = [];
    function Counter({ enabled }: { enabled: boolean }) {
      const [n, setN] = useState(0);
      useShortcuts({ n: () => seen.push(n), b: () => setN((v) => v + 1) }, enabled);
      return null;
    }
    const { rerender } = render(<Counter enabled />);
    press("n");
    press("b");
    press("n");
    rerender(<Counter enabled={false} />);
    press("n");
    expect(seen).toEqual([0, 1]);
  });

  it("stops listening when the view goes", () => {
    const c = vi.fn();
    const { unmount } = render(<Bindings map={{ c }} />);
    unmount();
    fireEvent.keyDown(document.body, { key: "c" });
    expect(c).not.toHaveBeenCalled();
  });
});
