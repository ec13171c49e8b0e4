import { describe, expect, it } from "vitest";
import { dropServeTokenFromAddress, takeServeToken } from "./bridge";

class MemoryStorage implements Storage {
  private items = new Map<string, string>();
  get length() {
    return this.items.size;
  }
  clear() {
    this.items.clear();
  }
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  key(index: number) {
    return [...this.items.keys()][index] ?? null;
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
  setItem(key: string, value: string) {
    this.items.set(key, value);
  }
}

// A tab: its address, what replaceState did to it, and its session storage.
function tab(href: string) {
  const at = { href };
  const location = at as unknown as Location;
  const history = {
    state: null,
    replaceState: (_: unknown, __: string, url: string) => {
      at.href = new URL(url, at.href).href;
    },
  } as unknown as History;
  return { at, location, history, storage: new MemoryStorage() };
}

describe("takeServeToken", () => {
  it("takes the token out of the address and keeps the rest of it", () => {
    const t = tab("http://127.0.0.1:7420/?token=abc123&view=inbox#thread");
    expect(takeServeToken(t.location, t.history, t.storage)).toBe("abc123");
    expect(t.at.href).toBe("http://127.0.0.1:7420/?view=inbox#thread");
    expect(t.at.href).not.toContain("abc123");
  });

  it("finds the token again after a reload of the cleaned address", () => {
    const t = tab("http://127.0.0.1:7420/?token=abc123");
    takeServeToken(t.location, t.history, t.storage);
    expect(t.at.href).toBe("http://127.0.0.1:7420/");
    expect(takeServeToken(t.location, t.history, t.storage)).toBe("abc123");
  });

  it("prefers a token in the address over an older one of the tab", () => {
    const t = tab("http://127.0.0.1:7420/?token=old");
    takeServeToken(t.location, t.history, t.storage);
    t.at.href = "http://127.0.0.1:7420/?token=new";
    expect(takeServeToken(t.location, t.history, t.storage)).toBe("new");
    t.at.href = "http://127.0.0.1:7420/";
    expect(takeServeToken(t.location, t.history, t.storage)).toBe("new");
  });

  it("still answers with the token when storage is refused", () => {
    const t = tab("http://127.0.0.1:7420/?token=abc123");
    const refusing = new MemoryStorage();
    refusing.setItem = () => {
      throw new Error("QuotaExceededError");
    };
    expect(takeServeToken(t.location, t.history, refusing)).toBe("abc123");
    expect(t.at.href).toBe("http://127.0.0.1:7420/");
  });

  it("is empty without a token anywhere", () => {
    const t = tab("http://127.0.0.1:7420/");
    expect(takeServeToken(t.location, t.history, t.storage)).toBe("");
  });

  it("takes the token out again when the router puts back the address it started with, and else leaves it", () => {
    const t = tab("http://127.0.0.1:7420/?token=abc123#thread");
    takeServeToken(t.location, t.history, t.storage);
    t.at.href = "http://127.0.0.1:7420/?token=abc123#thread";
    dropServeTokenFromAddress(t.location, t.history);
    expect(t.at.href).toBe("http://127.0.0.1:7420/#thread");

    let replaced = 0;
    const counting = { ...t.history, replaceState: () => replaced++ } as unknown as History;
    dropServeTokenFromAddress(t.location, counting);
    expect(replaced).toBe(0);
  });
});
