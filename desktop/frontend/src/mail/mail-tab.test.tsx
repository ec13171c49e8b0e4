import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import type { MessageSummary } from "@/lib/bridge/types";
import { ConversationList } from "@/lib/mail/conversation-list";
import { conversation, groupBySubject, row } from "@/lib/mail/testing";
import type { ReaderProps } from "@/mail/reader/reader";
import { MailTab } from "./mail-tab";
import { renderInApp } from "@/test/app";

// The reader is its own piece; here it only has to show which thread it got and offer the way back.
vi.mock("@/mail/reader/reader", () => ({
  Reader: ({ thread, onClose }: ReaderProps) => (
    <section aria-label="Reader">
      <p>{thread.conversation.id}</p>
      <p>{thread.list.view.kind}</p>
      <button type="button" onClick={onClose}>
        Back
      </button>
    </section>
  ),
}));

const height = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "clientHeight");
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => 400 });
});
afterAll(() => {
  if (height) Object.defineProperty(HTMLElement.prototype, "clientHeight", height);
});

const ROWS = [row("a", { flags: [] }), row("b")];

async function renderTab() {
  const discussion = (id: string) => <section aria-label="Discussion">{id}</section>;
  const rendered = await renderInApp(<MailTab discussion={discussion} />, {
    ops: {
      List: () => ({ rows: ROWS, own_count: ROWS.length, count: ROWS.length }),
      Group: (rows: unknown) => groupBySubject(rows as MessageSummary[]),
      Move: () => null,
    },
  });
  const grid = await screen.findByRole("grid", { name: "Conversations" });
  await waitFor(() => expect(within(grid).getAllByRole("row")).toHaveLength(2));
  return { ...rendered, grid };
}

const key = (k: string) => fireEvent.keyDown(document.body, { key: k });

describe("Mail tab", () => {
  it("opens a conversation over the list, read at once, with the list's keys off until it closes", async () => {
    const { app, fake, grid } = await renderTab();
    expect(within(grid).getAllByRole("row")[0]).toHaveTextContent("Unread");
    key("Enter");
    const reader = await screen.findByRole("region", { name: "Reader" });
    expect(within(reader).getByText("a", { exact: true })).toBeVisible();
    expect(app().mailThread?.conversation.id).toBe("a");
    expect(app().mailThread?.list.state.conversations[0].is_unread).toBe(false);

    key("e");
    expect(fake.callsOf("Move")).toEqual([]);

    fireEvent.click(within(reader).getByRole("button", { name: "Back" }));
    await waitFor(() => expect(screen.queryByRole("region", { name: "Reader" })).toBeNull());
    expect(within(grid).getAllByRole("row")[0]).not.toHaveTextContent("Unread");
    key("e");
    await waitFor(() => expect(fake.callsOf("Move")).toHaveLength(1));
  });

  it("shows only threads of its own list, and a notification's conversation over the inbox", async () => {
    const { app, fake } = await renderTab();
    const other = new ConversationList({ kind: "search", query: "x" });
    act(() => app().setMailThread({ conversation: conversation("z", [row("z")]), list: other, view: other.view }));
    expect(screen.queryByRole("region", { name: "Reader" })).toBeNull();
    expect(screen.getByRole("grid", { name: "Conversations" })).toBeVisible();

    act(() => app().setMailView({ kind: "folder", name: "Sent" }));
    act(() => fake.emit("notification:open", row("n")));
    const reader = await screen.findByRole("region", { name: "Reader" });
    expect(within(reader).getByText("n", { exact: true })).toBeVisible();
    // Read against the inbox's own list, the one kept under the reader.
    expect(within(reader).getByText("inbox", { exact: true })).toBeVisible();
    expect(app().mailView).toEqual({ kind: "inbox" });
  });

  it("one e and the change reports it brings cost the Move and one round of reloads", async () => {
    let shown = ROWS;
    const { fake } = await renderTab();
    fake.ops.List = () => ({ rows: shown, own_count: shown.length, count: shown.length });
    fake.ops.Move = (ids: unknown) => {
      shown = shown.filter((r) => !(ids as string[]).includes(r.id));
    };
    fake.ops.Discussions = () => [];
    const before = fake.calls.length;
    const since = (name: string) => fake.calls.slice(before).filter((c) => c.name === name).length;
    key("e");
    await waitFor(() => expect(fake.callsOf("Move")).toHaveLength(1));
    // The server reports a move once for each mailbox it touched.
    act(() => {
      fake.emit("mail:changed", "INBOX");
      fake.emit("mail:changed", "Archive");
    });
    await waitFor(() => expect(since("List")).toBe(1));
    await waitFor(() => expect(since("Discussions")).toBe(1));
    const names = fake.calls.slice(before).map((c) => c.name);
    expect(names.sort()).toEqual(["Discussions", "List", "Meta", "Move"]);
  });

  it("lays the open discussion over the inbox with the list's keys off, once no thread is open", async () => {
    const { app, fake } = await renderTab();
    key("Enter");
    const reader = await screen.findByRole("region", { name: "Reader" });
    act(() => app().setOpenDiscussion("d1"));
    expect(screen.queryByRole("region", { name: "Discussion" })).toBeNull();

    fireEvent.click(within(reader).getByRole("button", { name: "Back" }));
    expect(await screen.findByRole("region", { name: "Discussion" })).toHaveTextContent("d1");
    key("e");
    expect(fake.callsOf("Move")).toEqual([]);
  });
});
