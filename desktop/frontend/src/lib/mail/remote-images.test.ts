import { beforeEach, describe, expect, it } from "vitest";
import type { RemoteImageSettings } from "@/lib/bridge/types";
import { installFakeBridge } from "@/test/fake-bridge";
import {
  alwaysShowImagesFrom,
  loadRemoteImages,
  type RemoteImagesState,
  remoteDecision,
  remoteImages,
  showImagesOnce,
} from "./remote-images";

function state(settings: RemoteImageSettings | null, shown: string[] = []): RemoteImagesState {
  return { account: "a1", settings, shown: new Set(shown), held: new Map() };
}

describe("remoteDecision", () => {
  it.each([
    ["settings not loaded yet", state(null), "m1", "ann@x.test", "unknown"],
    ["asking, a stranger", state({ ask: true, senders: ["bob@x.test"] }), "m1", "ann@x.test", "hold"],
    ["asking, an allowed sender", state({ ask: true, senders: ["ann@x.test"] }), "m1", "ann@x.test", "show"],
    ["an allowed sender in capitals", state({ ask: true, senders: ["ann@x.test"] }), "m1", " Ann@X.test ", "show"],
    ["asking, no sender address", state({ ask: true, senders: [""] }), "m1", "", "hold"],
    ["not asking", state({ ask: false, senders: [] }), "m1", "ann@x.test", "show"],
    ["shown this time", state({ ask: true, senders: [] }, ["m1"]), "m1", "ann@x.test", "show"],
    ["another message shown", state({ ask: true, senders: [] }, ["m2"]), "m1", "ann@x.test", "hold"],
    ["shown before the settings came", state(null, ["m1"]), "m1", "ann@x.test", "show"],
  ] as const)("%s: %s", (_, s, id, sender, want) => {
    expect(remoteDecision(s, id, sender)).toBe(want);
  });
});

describe("the account's settings", () => {
  beforeEach(() => {
    remoteImages.setState({ account: "", settings: null, shown: new Set(), held: new Map() });
  });

  it("load once per account, and a new account starts with nothing shown", async () => {
    const bridge = installFakeBridge({ RemoteImages: () => ({ ask: true, senders: ["ann@x.test"] }) });
    await Promise.all([loadRemoteImages("a1"), loadRemoteImages("a1")]);
    await loadRemoteImages("a1");
    expect(bridge.callsOf("RemoteImages")).toHaveLength(1);
    expect(remoteDecision(remoteImages.getState(), "m1", "ann@x.test")).toBe("show");

    showImagesOnce(["m9"]);
    expect(remoteDecision(remoteImages.getState(), "m9", "zed@x.test")).toBe("show");
    await loadRemoteImages("a2");
    expect(bridge.callsOf("RemoteImages")).toHaveLength(2);
    expect(remoteDecision(remoteImages.getState(), "m9", "zed@x.test")).toBe("hold");
  });

  it("hold every picture when they cannot be read", async () => {
    installFakeBridge({
      RemoteImages: () => {
        throw new Error("Your session has ended. Sign in again.");
      },
    });
    await loadRemoteImages("a1");
    expect(remoteDecision(remoteImages.getState(), "m1", "ann@x.test")).toBe("hold");
  });

  it("take the back end's answer to a change", async () => {
    const bridge = installFakeBridge({
      RemoteImages: () => ({ ask: true, senders: [] }),
      AllowRemoteImages: (sender) => ({ ask: true, senders: [sender] }),
    });
    await loadRemoteImages("a1");
    await alwaysShowImagesFrom(" News@Shop.test ");
    expect(bridge.callsOf("AllowRemoteImages")[0].args).toEqual(["news@shop.test"]);
    expect(remoteDecision(remoteImages.getState(), "m1", "news@shop.test")).toBe("show");
  });
});
