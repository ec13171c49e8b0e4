import { afterEach, describe, expect, it, vi } from "vitest";

// The module reads the flag when it loads, so each case loads a fresh copy.
async function freshRegistry() {
  vi.resetModules();
  return import("./commands");
}

describe("registry reached from outside the page's scripts", () => {
  afterEach(() => {
    delete window.__zemBench;
  });

  it("is not exposed when nothing asked for it first", async () => {
    await freshRegistry();
    expect(window.__zemBench).toBeUndefined();
  });

  it("registers into the same registry the palette reads when the flag was set before loading", async () => {
    window.__zemBench = {};
    const { readCommands } = await freshRegistry();
    window.__zemBench.registerCommands?.("bench", [{ id: "x", title: "Extra", group: "Anywhere", run: () => {} }]);
    expect(readCommands().map((c) => c.id)).toEqual(["x"]);
  });
});
