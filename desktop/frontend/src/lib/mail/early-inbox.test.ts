import { describe, expect, it } from "vitest";
import { installFakeBridge } from "@/test/fake-bridge";
import { prefetchInbox, takeEarlyInbox } from "./early-inbox";
import { groupBySubject, row } from "./testing";

describe("the inbox page asked for at start-up", () => {
  const rows = [row("a"), row("b")];

  it.each([
    { name: "goes to a list of the same account, once", taker: "u1", taken: true },
    { name: "never goes to another account's list", taker: "u2", taken: false },
    { name: "never goes to a list without an account", taker: undefined, taken: false },
  ])("$name", async ({ taker, taken }) => {
    installFakeBridge({
      List: () => ({ rows, own_count: rows.length, count: rows.length }),
      Group: (list: unknown) => groupBySubject(list as typeof rows),
    });
    prefetchInbox("u1");
    const answer = takeEarlyInbox(taker);
    if (taken) expect((await answer)?.conversations.map((c) => c.id)).toEqual(["a", "b"]);
    else expect(answer).toBeNull();
    expect(takeEarlyInbox("u1")).toBeNull();
  });

  it("a failed request gives no page rather than an error", async () => {
    installFakeBridge({
      List: () => {
        throw new Error("Server unreachable");
      },
    });
    prefetchInbox("u1");
    await expect(takeEarlyInbox("u1")).resolves.toBeNull();
  });
});
