import { afterEach, describe, expect, it } from "vitest";
import { installWindowBehaviour } from "./bridge";
import { dropTargetIdAt, WindowTransport } from "./transport";

function dragEvent(type: string, target: Element, types = ["Files"]) {
  const e = new Event(type, { bubbles: true, cancelable: true }) as DragEvent;
  Object.defineProperty(e, "dataTransfer", { value: { types } });
  Object.defineProperty(e, "relatedTarget", { value: null });
  target.dispatchEvent(e);
  return e;
}

describe("window behaviour", () => {
  const posted: unknown[] = [];
  const transport = new WindowTransport({ postMessage: (m) => void posted.push(m) }, {});
  installWindowBehaviour(transport);

  afterEach(() => {
    document.body.innerHTML = "";
    posted.length = 0;
  });

  it("asks the window to move on a press in a drag region, except on controls", () => {
    document.body.innerHTML = `
      <div class="drag" id="strip"><span id="plain">x</span><button id="b">b</button>
        <div role="tab" id="t">t</div><div class="no-drag"><span id="inner">i</span></div></div>
      <div id="outside">o</div>`;
    const press = (id: string, button = 0) =>
      document.getElementById(id)!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button }));
    press("plain");
    press("strip");
    press("plain", 2);
    press("b");
    press("t");
    press("inner");
    press("outside");
    expect(posted).toEqual([{ type: "drag" }, { type: "drag" }]);
  });

  it("marks the nearest drop target under dragged files and clears it on the drop", () => {
    document.body.innerHTML = `
      <div data-file-drop-target id="composer"><p id="body">text</p></div><div id="other"></div>`;
    const composer = document.getElementById("composer")!;
    expect(dragEvent("dragover", document.getElementById("body")!).defaultPrevented).toBe(true);
    expect(composer).toHaveClass("file-drop-target-active");
    dragEvent("dragover", document.getElementById("other")!);
    expect(composer).not.toHaveClass("file-drop-target-active");
    dragEvent("dragover", composer);
    dragEvent("drop", composer);
    expect(composer).not.toHaveClass("file-drop-target-active");
    expect(dragEvent("dragover", composer, ["text/plain"]).defaultPrevented).toBe(false);
    expect(composer).not.toHaveClass("file-drop-target-active");
  });

  it("takes a URI list from outside the page for files, and one dragged within the page for a link", () => {
    document.body.innerHTML = `
      <div data-file-drop-target id="composer"><textarea id="body"></textarea></div><a id="link" href="#">l</a>`;
    const composer = document.getElementById("composer")!;
    const body = document.getElementById("body")!;
    const desktop = ["text/uri-list", "text/html"];
    expect(dragEvent("dragover", body, desktop).defaultPrevented).toBe(true);
    expect(composer).toHaveClass("file-drop-target-active");
    // Left to the page, the drop would type the first URI into the message.
    expect(dragEvent("drop", body, desktop).defaultPrevented).toBe(true);
    expect(composer).not.toHaveClass("file-drop-target-active");

    const link = document.getElementById("link")!;
    dragEvent("dragstart", link, desktop);
    expect(dragEvent("dragover", body, desktop).defaultPrevented).toBe(false);
    expect(composer).not.toHaveClass("file-drop-target-active");
    expect(dragEvent("drop", body, desktop).defaultPrevented).toBe(false);
    dragEvent("dragend", link, desktop);
    expect(dragEvent("dragover", body, desktop).defaultPrevented).toBe(true);
    dragEvent("drop", body, desktop);
  });

  it("names the drop target at a window point", () => {
    document.body.innerHTML = `<div data-file-drop-target id="zone"><span id="in">x</span></div>`;
    const inner = document.getElementById("in")!;
    document.elementFromPoint = (x: number) => (x === 10 ? inner : document.body);
    expect(dropTargetIdAt(10, 10)).toBe("zone");
    expect(dropTargetIdAt(500, 10)).toBe("");
  });
});
