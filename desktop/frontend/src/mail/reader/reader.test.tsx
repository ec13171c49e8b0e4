import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { type ReactNode, useEffect, useState } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Discussion, Message, MessageSummary, ReplyMode } from "@/lib/bridge/types";
import { readCommands } from "@/lib/commands";
import { ConversationList } from "@/lib/mail/conversation-list";
import { deferred, groupBySubject, row } from "@/lib/mail/testing";
import type { MailView } from "@/lib/mail/view";
import { resetPersonCache } from "@/lib/person-cache";
import { resetPictureCache } from "@/lib/picture-cache";
import type { Operation } from "@/test/fake-bridge";
import { renderInApp } from "@/test/app";
import { Reader } from "./reader";

const BOB = "Bob Stone <bob@example.com>";
const read = ["\\Seen"];

// Three conversations in list order; "Plans" has an older read message, an unread one and the latest.
const plans = [
  row("p1", { subject: "Plans", from: BOB, date: "2026-12-01T09:00:00Z", snippet: "first words" }),
  row("p2", { subject: "Re: Plans", from: "ada@example.com", date: "2026-12-02T09:00:00Z", flags: [] }),
  row("p3", { subject: "Re: Plans", from: BOB, date: "2026-12-03T09:00:00Z" }),
].map((m) => ({ ...m, subject: "Plans" }));
const before = row("b1", { subject: "Earlier", from: BOB, date: "2026-12-04T09:00:00Z" });
const after = row("a1", { subject: "Later", from: BOB, date: "2026-11-30T09:00:00Z" });

function body(summary: MessageSummary, fields: Partial<Message> = {}): Message {
  return {
    id: summary.id,
    uid: 0,
    flags: read,
    from: summary.from,
    to: "Ada <ada@example.com>",
    body_text: `text of ${summary.id}`,
    ...fields,
  };
}

interface Setup {
  rows?: MessageSummary[];
  open?: string;
  view?: MailView;
  bodies?: Record<string, Partial<Message>>;
  ops?: Record<string, Operation>;
}

async function openReader({
  rows = [before, ...plans, after],
  open = "Plans",
  view,
  bodies = {},
  ops = {},
}: Setup = {}) {
  const all = rows;
  const shown = view ?? { kind: "inbox" };
  const list = new ConversationList(shown as ConversationList["view"]);
  const onClose = vi.fn();
  const onOpen = vi.fn();
  const threadMessages = (subject: string) => all.filter((m) => m.subject === subject);
  let place: (node: ReactNode) => void = () => undefined;
  const app = await renderInApp(<Slot expose={(set) => (place = set)} />, {
    ops: {
      List: () => ({ rows: all, own_count: all.length, count: all.length }),
      Group: (given) => groupBySubject(given as MessageSummary[]),
      Thread: (_mailbox, subject) => ({
        messages: threadMessages(subject as string),
        discussions: [],
        can_discuss: false,
      }),
      Message: (_mailbox, id) => {
        const summary = all.find((m) => m.id === id)!;
        return body(summary, bodies[id as string]);
      },
      SplitQuoted: (text) => ({ visible: text, quoted: "" }),
      ReplyDraft: (message, mode) => ({
        to: [{ name: "Bob Stone", email: "bob@example.com" }],
        cc: [],
        bcc: [],
        subject: `${mode === "forward" ? "Fwd" : "Re"}: ${(message as Message).subject ?? "Plans"}`,
        body: `answer to ${(message as Message).id}`,
        quoted: "",
        in_reply_to: "",
      }),
      Move: () => null,
      SetFlags: () => null,
      Remind: () => null,
      Person: () => null,
      ...ops,
    },
  });
  await act(() => list.reload());
  const conversation = list.state.conversations.find((c) => c.id === open)!;
  act(() => place(<Reader thread={{ conversation, list, view: shown }} onClose={onClose} onOpen={onOpen} />));
  await screen.findByRole("heading", { name: conversation.subject });
  return { ...app, list, onClose, onOpen };
}

// Where the reader is mounted once its list has loaded, inside the app the helper renders.
function Slot({ expose }: { expose: (set: (node: ReactNode) => void) => void }) {
  const [node, setNode] = useState<ReactNode>(null);
  useEffect(() => expose(setNode), [expose]);
  return node;
}

function entry(from: RegExp | string) {
  return screen.getAllByRole("article", { name: from });
}

function press(key: string) {
  fireEvent.keyDown(document.body, { key });
}

beforeEach(() => {
  resetPersonCache();
  resetPictureCache();
});

describe("opening a conversation", () => {
  it("unfolds the unread messages and the latest, and fetches only their bodies", async () => {
    const { fake } = await openReader();
    await screen.findByText("text of p3");
    await screen.findByText("text of p2");
    expect(fake.callsOf("Message").map((c) => c.args[1])).toEqual(expect.arrayContaining(["p2", "p3"]));
    expect(fake.callsOf("Message").map((c) => c.args[1])).not.toContain("p1");
    const [oldest] = entry(/Bob Stone/);
    const head = within(oldest).getByRole("button", { expanded: false });
    expect(head).toHaveTextContent("first words");

    fireEvent.click(head);
    await within(oldest).findByText("text of p1");
    expect(within(oldest).getByRole("button", { expanded: true })).toHaveTextContent("to Me");
    fireEvent.click(within(oldest).getByRole("button", { expanded: true }));
    expect(within(oldest).queryByText("text of p1")).toBeNull();
    fireEvent.click(within(oldest).getByRole("button", { expanded: false }));
    await within(oldest).findByText("text of p1");
    expect(fake.callsOf("Message").filter((c) => c.args[1] === "p1")).toHaveLength(1);
  });

  it("shows the sender as Me, the recipients with the user last, and a failed thread's text under the subject", async () => {
    await openReader({
      ops: { Thread: () => Promise.reject(new Error("The thread could not be loaded.")) },
      bodies: { p2: { to: "Ada <ada@example.com>, Bob Stone <bob@example.com>", cc: "Cy Young <cy@example.com>" } },
    });
    expect(await screen.findByRole("alert")).toHaveTextContent("The thread could not be loaded.");
    const mine = entry("Message from Me")[0];
    await within(mine).findByText("to Bob, Cy & 1 more");
  });

  it.each([
    ["several messages scroll to the latest once", [before, ...plans, after], "Plans", 1],
    ["a single message does not scroll", [before, ...plans, after], "Earlier", 0],
  ])("%s", async (_, rows, open, scrolls) => {
    const scroll = vi.fn();
    const earlier = Element.prototype.scrollIntoView;
    Element.prototype.scrollIntoView = scroll;
    try {
      const { list } = await openReader({ rows, open });
      await screen.findByText(open === "Plans" ? "text of p3" : "text of b1");
      await act(() => list.reload());
      expect(scroll).toHaveBeenCalledTimes(scrolls);
    } finally {
      Element.prototype.scrollIntoView = earlier;
    }
  });
});

describe("bodies", () => {
  it("shows HTML in a sandboxed frame that may not run scripts, and not the text beside it", async () => {
    await openReader({ bodies: { p3: { body_html: "<p>Rich <b>news</b></p>", body_text: "plain twin" } } });
    const frame = await screen.findByTitle("Message");
    expect(frame.getAttribute("sandbox")).toBe("allow-same-origin");
    expect(frame.getAttribute("srcdoc")).toContain("<p>Rich <b>news</b></p>");
    expect(frame.getAttribute("srcdoc")).toContain("script-src 'none'");
    expect(screen.queryByText("plain twin")).toBeNull();
  });

  it("links web addresses in plain text and folds the quoted part behind a pill", async () => {
    const { fake } = await openReader({
      rows: [before],
      open: "Earlier",
      ops: {
        SplitQuoted: () => ({ visible: "See https://example.com/a.", quoted: `> said https://q.example.org` }),
        OpenURL: () => null,
      },
    });
    const link = await screen.findByRole("link", { name: "https://example.com/a" });
    fireEvent.click(link);
    await waitFor(() => expect(fake.callsOf("OpenURL")[0]?.args).toEqual(["https://example.com/a"]));

    expect(screen.queryByRole("link", { name: "https://q.example.org" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Show quoted text" }));
    expect(screen.getByRole("link", { name: "https://q.example.org" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Hide quoted text" }));
    expect(screen.queryByRole("link", { name: "https://q.example.org" })).toBeNull();
  });

  it("opens and saves attachments with the message's own mailbox, and tells failures", async () => {
    const rows = [row("x1", { subject: "Files", from: BOB, date: "2026-12-05T00:00:00Z", mailbox: "Archive" })];
    let failOpen = false;
    const { fake } = await openReader({
      rows,
      open: "Files",
      bodies: {
        x1: { attachments: [{ index: 2, filename: "plan.pdf", content_type: "application/pdf", size: 2048 }] },
      },
      ops: {
        OpenAttachment: () => (failOpen ? Promise.reject(new Error("No program opens this file.")) : null),
        SaveAttachment: () => "/tmp/plan.pdf",
      },
    });
    fireEvent.click(await screen.findByRole("button", { name: /plan\.pdf/ }));
    await waitFor(() => expect(fake.callsOf("OpenAttachment")[0]?.args).toEqual(["Archive", "x1", 2, "plan.pdf"]));
    fireEvent.click(screen.getByRole("button", { name: "Save…" }));
    expect(await screen.findByRole("status")).toHaveTextContent("Saved plan.pdf");
    expect(fake.callsOf("SaveAttachment")[0]?.args).toEqual(["Archive", "x1", 2, "plan.pdf"]);
    failOpen = true;
    fireEvent.click(screen.getByRole("button", { name: /plan\.pdf/ }));
    await waitFor(() => expect(screen.getByRole("status")).toHaveTextContent("No program opens this file."));
  });
});

describe("keys and moving away", () => {
  it("Escape goes back, j and k open the neighbours", async () => {
    const { onClose, onOpen } = await openReader();
    press("j");
    expect(onOpen).toHaveBeenLastCalledWith(expect.objectContaining({ id: "Later" }));
    press("k");
    expect(onOpen).toHaveBeenLastCalledWith(expect.objectContaining({ id: "Earlier" }));
    press("Escape");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["e", "Archive", "Marked done", ["p1", "p2", "p3"]],
    ["#", "Trash", "Moved to Trash", ["p1", "p2", "p3"]],
  ])("%s moves the thread to %s, opens the next, and undo moves it back", async (key, target, notice, ids) => {
    const { fake, list, onOpen } = await openReader();
    press(key);
    expect(onOpen).toHaveBeenCalledWith(expect.objectContaining({ id: "Later" }));
    expect(list.state.conversations.map((c) => c.id)).toEqual(["Earlier", "Later"]);
    expect(await screen.findByRole("status")).toHaveTextContent(notice);
    expect(fake.callsOf("Move")[0].args).toEqual([ids, target]);
    fireEvent.click(within(screen.getByRole("status")).getByRole("button", { name: /^Undo/ }));
    await waitFor(() => expect(fake.callsOf("Move")[1]?.args).toEqual([ids, "INBOX"]));
    await waitFor(() => expect(list.state.conversations.map((c) => c.id)).toContain("Plans"));
  });

  it("done on the last conversation closes the reader; a refused move tells why and reloads", async () => {
    const { fake, onClose, onOpen } = await openReader({
      open: "Later",
      ops: { Move: () => Promise.reject(new Error("The server refused the move.")) },
    });
    const lists = fake.callsOf("List").length;
    press("e");
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onOpen).not.toHaveBeenCalled();
    expect(await screen.findByRole("status")).toHaveTextContent("The server refused the move.");
    await waitFor(() => expect(fake.callsOf("List").length).toBe(lists + 1));
  });

  it("offers done only in inbox-like views and Move to Inbox elsewhere", async () => {
    const { fake, list } = await openReader({ view: { kind: "folder", name: "Archive" } });
    expect(screen.queryByRole("button", { name: "Done" })).toBeNull();
    press("e");
    expect(fake.callsOf("Move")).toHaveLength(0);
    fireEvent.click(screen.getByRole("button", { name: "More" }));
    fireEvent.click(await screen.findByRole("menuitem", { name: "Move to Inbox" }));
    expect(await screen.findByRole("status")).toHaveTextContent("Moved to Inbox");
    expect(fake.callsOf("Move")[0].args).toEqual([["p1", "p2", "p3"], "INBOX"]);
    expect(list.state.loaded).toBe(true);
  });

  it("s stars every message and the list's row; u marks unread and closes", async () => {
    const { fake, list, onClose } = await openReader();
    press("s");
    await screen.findByLabelText("Starred");
    expect(fake.callsOf("SetFlags")[0].args).toEqual([["p1", "p2", "p3"], ["\\Flagged"], []]);
    expect(list.state.conversations.find((c) => c.id === "Plans")?.is_starred).toBe(true);
    press("u");
    await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
    expect(fake.callsOf("SetFlags").at(-1)?.args).toEqual([["p1", "p2", "p3"], [], ["\\Seen"]]);
  });
});

describe("replying", () => {
  const bodyWait = () => deferred<Message>();

  it.each<[string, string | undefined, ReplyMode]>([
    ["while the latest body is loading, Enter answers everyone", undefined, "replyAll"],
    ["with one recipient, Enter answers the sender", "Ada <ada@example.com>", "reply"],
    ["with two recipients, Enter answers everyone", "Ada <ada@example.com>, Cy <cy@example.com>", "replyAll"],
  ])("%s", async (_, to, mode) => {
    const pending = bodyWait();
    const { fake } = await openReader({
      rows: [before],
      open: "Earlier",
      ops: {
        Message: () => (to === undefined ? pending.promise : body(before, { to })),
      },
    });
    if (to !== undefined) await screen.findByText("text of b1");
    press("Enter");
    if (to === undefined) await act(async () => pending.resolve(body(before, { to: "Ada <ada@example.com>" })));
    await waitFor(() => expect(fake.callsOf("ReplyDraft")).toHaveLength(1));
    expect(fake.callsOf("ReplyDraft")[0].args[1]).toBe(mode);
  });

  it("opens the reply at the foot; Escape leaves typed text and the reader, and closes it once empty", async () => {
    const { onClose } = await openReader();
    await screen.findByText("text of p3");
    press("r");
    const reply = await screen.findByRole("region", { name: "Reply" });
    expect(reply).toHaveTextContent("To: Bob");
    const body = within(reply).getByRole("textbox", { name: "Message" });
    expect(body).toHaveValue("answer to p3");
    // The reply takes the focus and Escape in the same effects; a key before them would reach the reader.
    await waitFor(() => expect(body).toHaveFocus());
    fireEvent.keyDown(body, { key: "Escape" });
    press("Escape");
    expect(screen.getByRole("region", { name: "Reply" })).toBeInTheDocument();
    fireEvent.change(body, { target: { value: "" } });
    fireEvent.keyDown(body, { key: "Escape" });
    expect(screen.queryByRole("region", { name: "Reply" })).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: /^Reply R reply/ })).toBeInTheDocument();
  });

  it("a reply expanded into a window carries what was typed under a new key", async () => {
    const { app } = await openReader();
    await screen.findByText("text of p3");
    press("r");
    const reply = await screen.findByRole("region", { name: "Reply" });
    fireEvent.change(within(reply).getByRole("textbox", { name: "Message" }), { target: { value: "more to say" } });
    fireEvent.click(within(reply).getByRole("button", { name: "Expand" }));
    expect(screen.queryByRole("region", { name: "Reply" })).toBeNull();
    expect(app().composing).toMatchObject({ mode: "reply", original: { id: "p3" }, draft: { body: "more to say" } });
    expect(app().composing!.key).toBeGreaterThan(100000);
  });

  it("a sent reply closes, tells what happened and loads the thread again", async () => {
    const { fake } = await openReader({ ops: { Send: () => "Sent" } });
    await screen.findByText("text of p3");
    const loads = fake.callsOf("Thread").length;
    press("r");
    const reply = await screen.findByRole("region", { name: "Reply" });
    fireEvent.keyDown(within(reply).getByRole("textbox", { name: "Message" }), { key: "Enter", ctrlKey: true });
    expect(await screen.findByRole("status")).toHaveTextContent("Sent");
    expect(screen.queryByRole("region", { name: "Reply" })).toBeNull();
    await waitFor(() => expect(fake.callsOf("Thread").length).toBeGreaterThan(loads));
  });

  it("forwards a given message through the composer with the inbox ids", async () => {
    const { app } = await openReader();
    const oldest = entry(/Bob Stone/)[0];
    fireEvent.click(within(oldest).getByRole("button", { expanded: false }));
    fireEvent.click(await within(oldest).findByRole("button", { name: "Forward" }));
    await waitFor(() => expect(app().composing).not.toBeNull());
    expect(app().composing).toMatchObject({
      mode: "forward",
      original: { id: "p1" },
      threadIds: ["p1", "p2", "p3"],
      draft: { body: "answer to p1" },
    });
  });

  it("a failed preparation tells why and opens nothing", async () => {
    const { app } = await openReader({ ops: { ReplyDraft: () => Promise.reject(new Error("No draft today.")) } });
    press("f");
    expect(await screen.findByRole("status")).toHaveTextContent("No draft today.");
    expect(app().composing).toBeNull();
    expect(screen.queryByRole("region", { name: "Reply" })).toBeNull();
  });
});

describe("reminders, labels, commands and discussions", () => {
  it("h asks for a time, then moves on and sets the reminder on the inbox copies", async () => {
    const tomorrow = new Date(Date.now() + 86_400_000);
    const { fake, onOpen, list } = await openReader({
      rows: [...plans.map((m, i) => (i === 1 ? { ...m, mailbox: "Sent" } : m)), after],
      ops: { TimePresets: () => [{ id: "tomorrow", title: "Tomorrow", date: tomorrow.toISOString() }] },
    });
    press("h");
    const dialog = await screen.findByRole("dialog", { name: "Remind me" });
    fireEvent.click(await within(dialog).findByRole("button", { name: /Tomorrow/ }));
    expect(onOpen).toHaveBeenCalledWith(expect.objectContaining({ id: "Later" }));
    expect(list.state.conversations.map((c) => c.id)).toEqual(["Later"]);
    expect(await screen.findByRole("status")).toHaveTextContent("Reminder set for");
    const [ids, at] = fake.callsOf("Remind")[0].args;
    expect(ids).toEqual(["p1", "p3"]);
    expect(new Date(at as string).getTime()).toBe(tomorrow.getTime());
  });

  it("l opens the labels dialog on every message with the thread's labels, and saving loads thread and list again", async () => {
    const work = { id: "l1", name: "Work", system: false };
    const inbox = { id: "l0", name: "INBOX", system: true };
    const { fake } = await openReader({
      rows: [{ ...before, labels: [inbox, work] }],
      open: "Earlier",
      ops: {
        Meta: () => ({
          user: { id: "u1", username: "ada", email: "ada@example.com" },
          labels: [
            { ...work, total: 0, unread: 0 },
            { id: "l2", name: "Travel", system: false, total: 0, unread: 0 },
          ],
          mailboxes: [],
        }),
        ApplyLabels: () => null,
      },
    });
    press("l");
    const dialog = await screen.findByRole("dialog", { name: "Labels" });
    await waitFor(() =>
      expect(within(dialog).getByRole("button", { name: /Work/ })).toHaveAttribute("aria-pressed", "true"),
    );
    expect(within(dialog).getByRole("button", { name: /Travel/ })).toHaveAttribute("aria-pressed", "false");
    const threads = fake.callsOf("Thread").length;
    const lists = fake.callsOf("List").length;
    fireEvent.click(within(dialog).getByRole("button", { name: /Travel/ }));
    fireEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(fake.callsOf("ApplyLabels")[0]?.args).toEqual([["b1"], ["l2"], []]));
    await waitFor(() => expect(fake.callsOf("Thread").length).toBe(threads + 1));
    await waitFor(() => expect(fake.callsOf("List").length).toBe(lists + 1));
  });

  it("registers the conversation commands, whose star title follows the thread", async () => {
    const { fake } = await openReader({ open: "Earlier", rows: [before, ...plans] });
    const titles = () =>
      readCommands()
        .filter((c) => c.group === "Conversation")
        .map((c) => c.title);
    await waitFor(() => expect(titles()).toContain("Star"));
    expect(titles()).toEqual(expect.arrayContaining(["Reply", "Done", "Next conversation", "Back to the list"]));
    expect(titles()).not.toContain("Previous conversation");
    expect(titles()).not.toContain("Move to Inbox");
    act(() =>
      readCommands()
        .find((c) => c.title === "Star")!
        .run(),
    );
    await waitFor(() => expect(titles()).toContain("Unstar"));
    expect(fake.callsOf("SetFlags")[0].args).toEqual([["b1"], ["\\Flagged"], []]);
  });

  it("shows the discussions, reloads them when any changes, and m focuses the box that starts one", async () => {
    let discussions: Discussion[] = [];
    const { fake } = await openReader({
      rows: [before],
      open: "Earlier",
      ops: {
        Thread: () => ({ messages: [before], discussions, can_discuss: true }),
        StartDiscussion: () => null,
      },
    });
    const box = await screen.findByRole("textbox", { name: "Discuss with your team… @ to mention someone" });
    press("m");
    expect(box).toHaveFocus();

    discussions = [
      {
        id: "d1",
        subject: "Earlier",
        is_owner: true,
        members: null,
        messages: null,
        comments: [{ id: "c1", body: "Worth a look", mentions: null, created_at: "2026-12-04T10:00:00Z" }],
      },
    ];
    act(() => fake.emit("discussions:changed", {}));
    await waitFor(() =>
      expect(screen.getByRole("region", { name: "Team comments" })).toHaveTextContent("Worth a look"),
    );
    expect(screen.queryByRole("textbox", { name: "Discuss with your team… @ to mention someone" })).toBeNull();
  });
});
