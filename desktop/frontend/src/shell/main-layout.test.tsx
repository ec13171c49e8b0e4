import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { Profiler, useEffect } from "react";
import { describe, expect, it } from "vitest";
import { readCommands } from "@/lib/commands";
import { resetPictureCache } from "@/lib/picture-cache";
import { installFakeBridge } from "@/test/fake-bridge";
import { AppProvider, useApp, useAppStore } from "@/state/app-context";
import type { AppStore } from "@/state/app-store";
import { MainLayout } from "./main-layout";
import { NoticeView } from "./notice-view";

const ada = { id: "u1", email: "ada@example.com", server_url: "http://s" };
const bob = { id: "u2", email: "bob@example.com", server_url: "http://s" };

// Counts the commits of everything under the main layout, and of the notice, while `counting` is on.
const renders = { layout: 0, notice: 0, counting: false };
const count = (id: string) => {
  if (renders.counting) renders[id as "layout" | "notice"] += 1;
};

async function renderLayout() {
  resetPictureCache();
  const fake = installFakeBridge({
    State: () => ({ accounts: [ada, bob], current: ada, default_server: "" }),
    Meta: () => new Promise(() => undefined),
    Avatar: () => "",
  });
  let read: () => AppStore = () => {
    throw new Error("the provider has not rendered");
  };
  function Probe() {
    const store = useAppStore();
    useEffect(() => {
      read = store.getState;
    }, [store]);
    return useApp((app) => app.state !== null) ? <MainLayout /> : null;
  }
  render(
    <AppProvider>
      <Profiler id="layout" onRender={count}>
        <Probe />
      </Profiler>
      <Profiler id="notice" onRender={count}>
        <NoticeView />
      </Profiler>
    </AppProvider>,
  );
  await screen.findByRole("button", { name: "Account" });
  // The layout's keys and commands are registered by effects, which may run after the first frame shows it.
  await waitFor(() => expect(readCommands().length).toBeGreaterThan(0));
  await waitFor(() => expect(fake.callsOf("Avatar").length).toBeGreaterThan(0));
  // Let the avatar's answer land before anything is counted.
  await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
  const app = {
    get current() {
      return read();
    },
  };
  return { fake, app };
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
    act(() => fake.emit("menu", "new-event"));
    expect(app.current.tab).toBe("calendar");
  });

  it("has the global keys", async () => {
    const { app } = await renderLayout();
    key("2", { ctrlKey: true });
    expect(app.current.tab).toBe("calendar");
    key("1", { metaKey: true });
    expect(app.current.tab).toBe("mail");
    key("/");
    expect(app.current.tab).toBe("search");
    // The search field takes the focus, and a letter typed there is text, not a key.
    const field = await screen.findByRole("textbox", { name: "Search mail" });
    await waitFor(() => expect(field).toHaveFocus());
    key("c");
    expect(app.current.composing).toBeNull();
    act(() => field.blur());
    key("c");
    expect(app.current.composing?.key).toBe(1);
  });

  it("opens the sheet of shortcuts and the palette by key, one at a time", async () => {
    await renderLayout();
    key("?", { shiftKey: true });
    const sheet = await screen.findByRole("dialog", { name: "Keyboard shortcuts" });
    expect(
      within(sheet)
        .getAllByRole("region")
        .map((g) => g.getAttribute("aria-label")),
    ).toEqual(["Anywhere", "Conversations", "Writing", "Calendar"]);
    // Over an open dialog Ctrl+K opens nothing more.
    key("k", { ctrlKey: true });
    expect(screen.queryByRole("dialog", { name: "Command palette" })).toBeNull();
    fireEvent.keyDown(sheet, { key: "Escape" });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());

    key("k", { ctrlKey: true });
    const palette = await screen.findByRole("dialog", { name: "Command palette" });
    expect(within(palette).getByRole("combobox")).toHaveFocus();
    expect(within(palette).getByRole("option", { name: /Keyboard shortcuts/ })).toBeInTheDocument();
  });

  it("registers the global and account commands for the palette", async () => {
    await renderLayout();
    const ids = readCommands().map((c) => c.id);
    expect(ids).toEqual(
      expect.arrayContaining(["compose", "search", "tab-mail", "tab-calendar", "new-event", "reload"]),
    );
    expect(ids).toEqual(expect.arrayContaining(["account:u2", "add-account", "accounts"]));
    expect(ids).not.toContain("account:u1");
    expect(readCommands().find((c) => c.id === "account:u2")?.title).toBe("Switch to bob@example.com");
  });

  it("the tab switch names each tab's key", async () => {
    await renderLayout();
    const views = () => within(screen.getByRole("tablist", { name: "Views" })).getAllByRole("tab");
    const tabs = views();
    expect(tabs.map((t) => t.textContent)).toEqual(["Mail", "Calendar", "Search"]);
    expect(tabs[0]).toHaveAttribute("aria-selected", "true");
    fireEvent.click(tabs[1]);
    expect(views()[1]).toHaveAttribute("aria-selected", "true");
    // The Calendar is a chunk of its own, drawn once it has arrived.
    expect(await screen.findByRole("region", { name: "Calendar" })).toBeInTheDocument();
  });

  it("showing and dismissing a notice renders nothing of the layout again", async () => {
    const { app } = await renderLayout();
    Object.assign(renders, { layout: 0, notice: 0, counting: true });
    try {
      act(() => app.current.show("Archived", () => undefined));
      expect(screen.getByRole("status")).toHaveTextContent("Archived");
      act(() => app.current.show("Moved to Trash"));
      act(() => app.current.dismissToast());
      expect(screen.queryByRole("status")).toBeNull();
      expect(renders.notice).toBe(3);
      expect(renders.layout).toBe(0);
      // The count does see the layout: a change it shows is counted.
      act(() => app.current.setTab("calendar"));
      expect(renders.layout).toBeGreaterThan(0);
    } finally {
      renders.counting = false;
    }
  });
});
