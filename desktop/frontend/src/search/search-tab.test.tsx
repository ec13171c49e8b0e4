import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { MessageSummary } from "@/lib/bridge/types";
import { groupBySubject, row } from "@/lib/mail/testing";
import { renderInApp } from "@/test/app";
import type { Operation } from "@/test/fake-bridge";
import { SearchTab } from "./search-tab";

// jsdom lays nothing out; the list's virtualiser needs a scrolling area with a height to render rows into.
const height = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "clientHeight");
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => 400 });
});
afterAll(() => {
  if (height) Object.defineProperty(HTMLElement.prototype, "clientHeight", height);
});

const ADA = { name: "Ada Lovelace", email: "ada@example.com" };
const GRACE = { name: "Grace Hopper", email: "grace@example.com" };

async function renderSearch(ops: Record<string, Operation> = {}) {
  let recent = ["budget", "invoice"];
  const setup = await renderInApp(<SearchTab />, {
    ops: {
      RecentSearches: () => recent,
      RecordSearch: (q) => (recent = [q as string, ...recent.filter((r) => r !== q)]),
      RemoveSearch: (q) => (recent = recent.filter((r) => r !== q)),
      Contacts: (query) => (query === "" ? [ADA] : query === "gr" ? [GRACE] : []),
      SearchChips: () => ["has:attachment", "is:unread"],
      PartialSearch: (text) => {
        const m = /^(from|to):(\S*)$/.exec(text as string);
        return m ? { person_operator: m[1], term: m[2] } : { person_operator: "", term: "" };
      },
      CompleteSearch: (text, operator, address) => `${operator}:${address as string}`,
      AppendSearchChip: (chip, text) => `${text as string}${chip as string} `,
      List: (source) => ({
        rows: [row("m1", { subject: `Found for ${(source as { query: string }).query}` })],
        own_count: 1,
        count: 1,
      }),
      Group: (rows) => groupBySubject(rows as MessageSummary[]),
      ...ops,
    },
  });
  act(() => setup.app().setTab("search"));
  const field = await screen.findByRole("textbox", { name: "Search mail" });
  return { ...setup, field };
}

const suggestions = () => screen.getByRole("list", { name: "Suggestions" });
const results = () => screen.queryByRole("heading", { name: /^Results for/ });

describe("Search tab", () => {
  it("starts focused with the top contacts, then the recent searches", async () => {
    const { field, fake } = await renderSearch();
    expect(field).toHaveFocus();
    await within(suggestions()).findByText("invoice");
    expect(
      within(suggestions())
        .getAllByRole("listitem")
        .map((li) => li.textContent),
    ).toEqual([expect.stringMatching(/Ada Lovelace\s*ada@example\.com$/), "budget", "invoice"]);
    expect(fake.callsOf("Contacts")[0].args).toEqual(["", 5]);
  });

  it("searches from: a top contact and records it", async () => {
    const { field, fake, app } = await renderSearch();
    fireEvent.click(await within(suggestions()).findByText("Ada Lovelace"));
    await waitFor(() => expect(results()).toHaveTextContent("Results for “from:ada@example.com”"));
    expect(field).toHaveValue("from:ada@example.com");
    expect(field).not.toHaveFocus();
    expect(fake.callsOf("RecordSearch").map((c) => c.args)).toEqual([["from:ada@example.com"]]);
    await screen.findByText("Found for from:ada@example.com");
    expect(app().searchThread).toBeNull();
  });

  it("suggests people for the typed operator and completes the picked one", async () => {
    const { field, fake } = await renderSearch();
    fireEvent.change(field, { target: { value: "to:gr" } });
    await within(suggestions()).findByText("Grace Hopper");
    expect(fake.callsOf("Contacts").at(-1)?.args).toEqual(["gr", 6]);
    fireEvent.keyDown(field, { key: "ArrowDown" });
    fireEvent.keyDown(field, { key: "ArrowDown" });
    fireEvent.keyDown(field, { key: "Enter" });
    await waitFor(() => expect(results()).toHaveTextContent("Results for “to:grace@example.com”"));
    expect(fake.callsOf("CompleteSearch")[0].args).toEqual(["to:gr", "to", "grace@example.com"]);
  });

  it("Enter with nothing highlighted submits the typed text, trimmed", async () => {
    const { field } = await renderSearch();
    fireEvent.change(field, { target: { value: "  quarterly  " } });
    fireEvent.keyDown(field, { key: "Enter" });
    await waitFor(() => expect(results()).toHaveTextContent("Results for “quarterly”"));
    expect(field).toHaveValue("quarterly");
  });

  it("removes a recent search without searching", async () => {
    const { fake } = await renderSearch();
    const item = (await within(suggestions()).findByText("budget")).closest("li")!;
    fireEvent.click(within(item).getByRole("button", { name: "Remove" }));
    await waitFor(() => expect(within(suggestions()).queryByText("budget")).toBeNull());
    expect(fake.callsOf("RemoveSearch").map((c) => c.args)).toEqual([["budget"]]);
    expect(fake.callsOf("RecordSearch")).toEqual([]);
    expect(results()).toBeNull();
  });

  it("a chip is added to the text and gives the field the focus", async () => {
    const { field } = await renderSearch();
    const chips = await screen.findByRole("group", { name: "Search chips" });
    act(() => field.blur());
    fireEvent.click(within(chips).getByText("is:unread"));
    await waitFor(() => expect(field).toHaveValue("is:unread "));
    expect(field).toHaveFocus();
    expect(screen.queryByRole("group", { name: "Search chips" })).toBeNull();
  });

  it("Escape and Clear empty the text and return to the suggestions", async () => {
    const { field } = await renderSearch();
    fireEvent.change(field, { target: { value: "plan" } });
    fireEvent.keyDown(field, { key: "Escape" });
    expect(field).toHaveValue("");
    expect(field).toHaveFocus();
    fireEvent.keyDown(field, { key: "Escape" });
    expect(field).not.toHaveFocus();

    fireEvent.change(field, { target: { value: "plan" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await waitFor(() => expect(results()).not.toBeNull());
    fireEvent.click(screen.getByRole("button", { name: "Clear" }));
    expect(field).toHaveValue("");
    expect(field).toHaveFocus();
    expect(results()).toBeNull();
  });

  it("a search request is recorded and opens with its results; the focus counter brings the field back", async () => {
    const { app, fake } = await renderSearch();
    act(() => app().searchFor("invoice"));
    await waitFor(() => expect(results()).toHaveTextContent("Results for “invoice”"));
    const field = screen.getByRole("textbox", { name: "Search mail" });
    expect(field).toHaveValue("invoice");
    expect(field).not.toHaveFocus();
    expect(fake.callsOf("RecordSearch").map((c) => c.args)).toEqual([["invoice"]]);
    act(() => app().focusSearch());
    expect(field).toHaveFocus();
  });

  it("leaves the parts whose calls fail empty and still searches", async () => {
    const fail = () => {
      throw new Error("offline");
    };
    const { field } = await renderSearch({ Contacts: fail, SearchChips: fail, PartialSearch: fail });
    await within(suggestions()).findByText("budget");
    expect(screen.queryByRole("group", { name: "Search chips" })).toBeNull();
    fireEvent.change(field, { target: { value: "from:gr" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await waitFor(() => expect(results()).toHaveTextContent("Results for “from:gr”"));
  });
});
