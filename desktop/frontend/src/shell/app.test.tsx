import { act, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { AppState } from "@/lib/bridge/types";
import { deferred, installFakeBridge } from "@/test/fake-bridge";

describe("App", () => {
  it("renders nothing of the sign-in screen before the state arrives", async () => {
    const state = deferred<AppState>();
    installFakeBridge({ State: () => state.promise });
    const { default: App } = await import("./app");
    render(<App />);
    expect(screen.getByTestId("waiting")).toHaveClass("drag");
    expect(screen.queryByRole("heading")).toBeNull();
    await act(async () => state.resolve({ accounts: [], current: null, default_server: "http://127.0.0.1:8025" }));
    expect(await screen.findByRole("heading", { name: "Sign in" })).toBeInTheDocument();
  });
});
