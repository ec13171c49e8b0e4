import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { MessageSummary } from "@/lib/bridge/types";
import { type Command, registerCommands, unregisterCommands } from "@/lib/commands";
import { groupBySubject, row } from "@/lib/mail/testing";
import { renderInApp } from "@/test/app";
import { Palette } from "./palette";

const OWNER = "palette-test";

function command(id: string, title: string, group: Command["group"], keywords?: string): Command {
  return { id, title, group, keywords, run: vi.fn() };
}

const FOUND: MessageSummary[] = ["Quarterly plan", "Quota review", "Quiet week"].map((subject, i) =>
  row(`m${i}`, { subject, flags: [] }),
);

async function openPalette(commands: Command[], ops = {}) {
  registerCommands(OWNER, commands);
  const setup = await renderInApp(<Palette />, {
    ops: {
      List: (source: unknown) => ({
        rows: (source as { query: string }).query === "qu" ? FOUND : [],
        own_count: 0,
        count: 0,
      }),
      Group: (rows: unknown) => groupBySubject(rows as MessageSummary[]),
      ...ops,
    },
  });
  act(() => setup.app().setShowingPalette(true));
  const field = await screen.findByRole("combobox", { name: "Type a command or search mail" });
  return { ...setup, field };
}

const options = () => screen.getAllByRole("option").map((o) => o.textContent);
const highlighted = () => screen.getByRole("option", { selected: true }).textContent;

afterEach(() => {
  unregisterCommands(OWNER);
});

describe("palette", () => {
  it("opens titled, empty and focused, with the commands grouped under headings", async () => {
    const { field } = await openPalette([command("a", "Compose", "Anywhere"), command("b", "Star", "Conversation")]);
    expect(screen.getByRole("dialog", { name: "Command palette" })).toBeVisible();
    expect(field).toHaveFocus();
    expect(field).toHaveValue("");
    const list = screen.getByRole("listbox", { name: "Commands" });
    expect(list.textContent).toMatch(/^Conversation.*Star.*Anywhere.*Compose/);
  });

  it("ranks a title prefix above a word prefix above a contains, then offers to search", async () => {
    const { field } = await openPalette([
      command("1", "Unstar", "Conversation"),
      command("2", "Not a star", "Conversation"),
      command("3", "Star", "Conversation"),
    ]);
    fireEvent.change(field, { target: { value: " star " } });
    expect(options()).toEqual(["Star", "Not a star", "Unstar", "Search mail for “star”/"]);
  });

  it("says so when nothing matches and there is no query", async () => {
    await openPalette([]);
    expect(screen.getByText("Nothing to do here")).toBeVisible();
  });

  it("moves the highlight with the keys, stopping at the ends, and back to the top on typing", async () => {
    const { field } = await openPalette([
      command("a", "Archive", "Conversation"),
      command("b", "Arrange", "Conversation"),
    ]);
    fireEvent.change(field, { target: { value: "ar" } });
    expect(highlighted()).toBe("Archive");
    for (const [init, expected] of [
      [{ key: "ArrowDown" }, "Arrange"],
      [{ key: "n", ctrlKey: true }, "Search mail for “ar”/"],
      [{ key: "j", ctrlKey: true }, "Search mail for “ar”/"],
      [{ key: "ArrowUp" }, "Arrange"],
      [{ key: "p", ctrlKey: true }, "Archive"],
      [{ key: "k", ctrlKey: true }, "Archive"],
    ] as const) {
      fireEvent.keyDown(field, init);
      expect(highlighted()).toBe(expected);
    }
    fireEvent.keyDown(field, { key: "ArrowDown" });
    fireEvent.change(field, { target: { value: "arr" } });
    expect(highlighted()).toBe("Arrange");
  });

  it("closes before running the picked command", async () => {
    const star = command("s", "Star", "Conversation");
    let openWhenRun: boolean | undefined;
    vi.mocked(star.run).mockImplementation(() => {
      openWhenRun = app().showingPalette;
    });
    const { field, app } = await openPalette([star]);
    fireEvent.change(field, { target: { value: "star" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await waitFor(() => expect(star.run).toHaveBeenCalledTimes(1));
    expect(openWhenRun).toBe(false);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("searches mail for the query from the search item", async () => {
    const { field, app } = await openPalette([]);
    fireEvent.change(field, { target: { value: "budget" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await waitFor(() => expect(app().searchRequest?.query).toBe("budget"));
    expect(app().tab).toBe("search");
  });

  it("finds mail only for two characters or more, and a picked result opens in the Search tab", async () => {
    const { field, fake, app } = await openPalette([]);
    fireEvent.change(field, { target: { value: "q" } });
    fireEvent.change(field, { target: { value: "qu" } });
    const list = screen.getByRole("listbox", { name: "Commands" });
    await within(list).findByText("Quarterly plan");
    expect(fake.callsOf("List").map((c) => c.args[0])).toEqual([{ kind: "search", query: "qu" }]);
    expect(list.textContent).toContain("Mail");

    fireEvent.click(within(list).getByText("Quota review"));
    await waitFor(() => expect(app().searchThread?.conversation.subject).toBe("Quota review"));
    const request = app().searchRequest!;
    expect(request.query).toBe("qu");
    expect(request.list?.view).toEqual({ kind: "search", query: "qu" });
    // The list the palette loaded shows the conversation read, without another round trip.
    expect(request.list?.state.conversations.find((c) => c.subject === "Quota review")?.is_unread).toBe(false);
  });

  it("keeps the commands when the mail search fails", async () => {
    const { field, fake } = await openPalette([command("q", "Quit", "Anywhere")], {
      List: () => {
        throw new Error("offline");
      },
    });
    fireEvent.change(field, { target: { value: "qu" } });
    await waitFor(() => expect(fake.callsOf("List")).toHaveLength(1));
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(options()).toEqual(["Quit", "Search mail for “qu”/"]);
    expect(screen.queryByText("Mail")).toBeNull();
  });
});
