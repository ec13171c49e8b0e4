import { beforeEach, describe, expect, it } from "vitest";
import { deferred, installFakeBridge } from "@/test/fake-bridge";
import { cacheKey, FRESH_MS } from "./fresh-cache";
import { cachedPerson, ensurePerson, resetPersonCache } from "./person-cache";
import { cachedPhoto, resetPictureCache } from "./picture-cache";

describe("person records in the shared cache", () => {
  beforeEach(() => {
    resetPersonCache();
    resetPictureCache();
  });

  it("keys by both addresses in lower case", () => {
    expect(cacheKey("Me@X.org", "Ada@Example.COM")).toBe("me@x.org|ada@example.com");
  });

  it("asks once for concurrent requests, keeps a missing person, and asks again when stale", async () => {
    const answer = deferred<unknown>();
    let calls = 0;
    installFakeBridge({
      Person: () => {
        calls++;
        return calls === 1 ? answer.promise : { email: "ada@example.com", name: "Ada" };
      },
    });
    const a = ensurePerson("me@x.org", "ada@example.com");
    const b = ensurePerson("ME@x.org", "Ada@example.com");
    answer.resolve(null);
    expect(await a).toBeNull();
    expect(await b).toBeNull();
    expect(calls).toBe(1);
    expect(cachedPerson("me@x.org", "ada@example.com")).toBeNull();

    expect(await ensurePerson("me@x.org", "ada@example.com")).toBeNull();
    expect(calls).toBe(1);
    const later = Date.now() + FRESH_MS + 1;
    expect(await ensurePerson("me@x.org", "ada@example.com", later)).toMatchObject({ name: "Ada" });
    expect(calls).toBe(2);
  });

  it("a failure reaches the caller and is not cached", async () => {
    let fail = true;
    installFakeBridge({
      Person: () => (fail ? Promise.reject(new Error("Can’t reach the mail server. Check your connection.")) : null),
    });
    await expect(ensurePerson("me", "bob@example.com")).rejects.toThrow("Can’t reach the mail server.");
    expect(cachedPerson("me", "bob@example.com")).toBeUndefined();
    fail = false;
    await expect(ensurePerson("me", "bob@example.com")).resolves.toBeNull();
  });

  it("a record's picture serves the avatars of the same address, and a record without one leaves them", async () => {
    installFakeBridge({
      Person: (address) =>
        address === "ada@example.com"
          ? { email: "ada@example.com", name: "Ada", avatar: "data:image/png;base64,AAAA" }
          : { email: String(address), name: "Bob", avatar: "" },
    });
    await ensurePerson("me@x.org", "ada@example.com");
    await ensurePerson("me@x.org", "bob@example.com");
    expect(cachedPhoto("me@x.org", "Ada@example.com")).toBe("data:image/png;base64,AAAA");
    expect(cachedPhoto("other@x.org", "ada@example.com")).toBe("");
    expect(cachedPhoto("me@x.org", "bob@example.com")).toBe("");
  });
});
