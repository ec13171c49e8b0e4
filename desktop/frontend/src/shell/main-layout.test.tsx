import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { readCommands } from "@/lib/commands";
import { installFakeBridge } from "@/test/fake-bridge";
import { type AppContextValue, AppProvider, useApp } from "./app-context";
import { MainLayout } from "./main-layout";

const ada = { id: "u1", email: "ada@example.com", server_url: "http://s" };
const bob = { id: "u2", email: "bob@example.com", server_url: "http://s" };

async function renderLayout() {
  const fake = installFakeBridge({
    State: () => ({ accounts: [ada, bob], current: ada, default_server: "" }),
    Meta: () => new Promise(() => undefined),
    Avatar: () => "",
  });
  const ref: { current: AppContextValue | null } = { current: null };
  function Probe() {
    ref.current = useApp();
    return ref.current.state ? <MainLayout /> : null;
  }
  render(
    <AppProvider>
      <Probe />
    </AppProvider>,
  );
  await screen.findByRole("button", { name: "Account" });
  // The layout's keys and commands are registered by effects, which may run after the first frame shows it.
  await waitFor(() => expect(readCommands().length).toBeGreaterThan(0));
  return { fake, app: ref as { current: AppContextValue } };
}

const key = (k: string, init: KeyboardEventInit = {}) => fireEvent.keyDown(document.body, { key: k, ...init });

describe("main layout", () => {
  it("follows the menu words from the back end", async () => {
    const { fake, app } = await renderLayout();
    act(() => fake.emit("menu", "calendar"));
    expect(app.current.tab).toBe("calendar");
    act(() => fake.emit("menu", "search"));
    expect([app.current.tab, app.current.searchFocus]).toEqual(["search", 1]);
    act(() => fake.emit("menu", "compose"));
    expect(app.current.composing).not.toBeNull();
    act(() => fake.emit("menu", "reload"));
    await waitFor(() => expect(app.current.changeCount).toBe(1));
    act(() => fake.emit("menu", "shortcuts"));
    expect(app.current.showingShortcuts).toBe(true);
  });

  it("has the global keys", async () => {
    const { app } = await renderLayout();
    key("2", { ctrlKey: true });
    expect(app.current.tab).toBe("calendar");
    key("1", { metaKey: true });
    expect(app.current.tab).toBe("mail");
    key("/");
    expect(app.current.tab).toBe("search");
    key("c");
    expect(app.current.composing?.key).toBe(1);
    key("?");
    expect(app.current.showingShortcuts).toBe(true);
    key("k", { ctrlKey: true });
    expect(app.current.showingPalette).toBe(true);
  });

  it("registers the global and account commands for the palette", async () => {
    await renderLayout();
    const ids = readCommands().map((c) => c.id);
    expect(ids).toEqual(
      expect.arrayContaining(["compose", "search", "tab-mail", "tab-calendar", "new-event", "reload", "shortcuts"]),
    );
    expect(ids).toEqual(expect.arrayContaining(["account:u2", "add-account", "accounts"]));
    expect(ids).not.toContain("account:u1");
    expect(readCommands().find((c) => c.id === "account:u2")?.title).toBe("Switch to bob@example.com");
  });

  it("the tab switch names each tab's key", async () => {
    await renderLayout();
    const tabs = screen.getAllByRole("tab");
    expect(tabs.map((t) => t.textContent)).toEqual(["Mail", "Calendar", "Search"]);
    expect(tabs[0]).toHaveAttribute("aria-selected", "true");
    fireEvent.click(tabs[1]);
    expect(screen.getAllByRole("tab")[1]).toHaveAttribute("aria-selected", "true");
  });
});
