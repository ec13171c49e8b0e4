import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import type { MessageSummary } from "@/lib/bridge/types";
import { ConversationList } from "@/lib/mail/conversation-list";
import { groupBySubject, row } from "@/lib/mail/testing";
import { renderInApp } from "@/test/app";
import { ListView } from "./list-view";

// jsdom lays nothing out; the virtualiser needs a scrolling area with a height to render rows into.
const height = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "clientHeight");
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => 400 });
});
afterAll(() => {
  if (height) Object.defineProperty(HTMLElement.prototype, "clientHeight", height);
});

const ROWS = ["a", "b", "c"].map((id) => row(id));

async function renderList(active = true) {
  const list = new ConversationList({ kind: "inbox" });
  const onOpen = vi.fn();
  const rendered = await renderInApp(
    <ListView list={list} view={{ kind: "inbox" }} header="Inbox" onOpen={onOpen} active={active} />,
    {
      ops: {
        List: () => ({ rows: ROWS, own_count: ROWS.length, count: ROWS.length }),
        Group: (rows: unknown) => groupBySubject(rows as MessageSummary[]),
        Move: () => null,
        SetFlags: () => null,
      },
    },
  );
  const grid = await screen.findByRole("grid", { name: "Conversations" });
  await waitFor(() => expect(within(grid).getAllByRole("row")).toHaveLength(3));
  return { ...rendered, list, grid, onOpen };
}

// Rows count even while an open menu hides the rest of the page from assistive technology.
const selected = (grid: HTMLElement) =>
  within(grid)
    .getAllByRole("row", { hidden: true })
    .find((r) => r.getAttribute("aria-selected") === "true")
    ?.getAttribute("data-conversation");
const key = (k: string) => fireEvent.keyDown(document.body, { key: k });

describe("list view", () => {
  it.each([
    { name: "a middle row hands the selection to the one after it", steps: 1, removed: "b", then: "c" },
    { name: "the last row hands it to the one before it", steps: 2, removed: "c", then: "b" },
  ])("taking out the current conversation: $name", async ({ steps, removed, then }) => {
    const { grid, fake } = await renderList();
    for (let i = 0; i < steps; i++) key("j");
    await waitFor(() => expect(selected(grid)).toBe(removed));
    key("e");
    await waitFor(() => expect(fake.callsOf("Move").map((c) => c.args)).toEqual([[[removed], "Archive"]]));
    await waitFor(() => expect(within(grid).getAllByRole("row")).toHaveLength(2));
    expect(selected(grid)).toBe(then);
  });

  it("answers no keys while something lies over it", async () => {
    const { fake, grid, onOpen } = await renderList(false);
    key("j");
    key("e");
    key("Enter");
    expect(selected(grid)).toBe("a");
    expect(fake.callsOf("Move")).toEqual([]);
    expect(onOpen).not.toHaveBeenCalled();
  });

  it("a hover button acts on its row without opening it; a click on the row opens it", async () => {
    const { fake, grid, onOpen } = await renderList();
    const second = within(grid).getAllByRole("row")[1];
    fireEvent.mouseDown(within(second).getByRole("button", { name: "Trash" }));
    fireEvent.click(within(second).getByRole("button", { name: "Trash" }));
    await waitFor(() => expect(fake.callsOf("Move").map((c) => c.args)).toEqual([[["b"], "Trash"]]));
    expect(onOpen).not.toHaveBeenCalled();
    expect(await screen.findByText("Moved to Trash")).toBeVisible();

    const first = within(grid).getAllByRole("row")[0];
    act(() => {
      fireEvent.mouseDown(first, { button: 0 });
      fireEvent.click(first);
    });
    expect(onOpen).toHaveBeenCalledWith(expect.objectContaining({ id: "a" }));
  });

  it("a right click selects the row and offers its actions, trash last", async () => {
    const { fake, grid, onOpen } = await renderList();
    const second = within(grid).getAllByRole("row")[1];
    fireEvent.contextMenu(second);
    const menu = await screen.findByRole("menu");
    expect(
      within(menu)
        .getAllByRole("menuitem")
        .map((i) => i.textContent),
    ).toEqual(["Mark as unread", "Star", "Label…", "Remind me…", "Done", "Trash"]);
    expect(selected(grid)).toBe("b");
    fireEvent.click(within(menu).getByRole("menuitem", { name: "Star" }));
    await waitFor(() => expect(fake.callsOf("SetFlags").map((c) => c.args)).toEqual([[["b"], ["\\Flagged"], []]]));
    expect(onOpen).not.toHaveBeenCalled();
  });

  it("a right click between rows opens no menu", async () => {
    const { grid } = await renderList();
    fireEvent.contextMenu(within(grid).getByRole("rowgroup"));
    await act(async () => {});
    expect(screen.queryByRole("menu")).toBeNull();
  });
});
