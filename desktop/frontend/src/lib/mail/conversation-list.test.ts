// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import type { ConversationView, ListPage, MessageSummary, Source } from "@/lib/bridge/types";
import { ChangeSignal } from "@/lib/change-signal";
import { ConversationList, type FirstPage, type ListCalls, PAGE_SIZE } from "./conversation-list";
import { conversation, deferred, groupBySubject, row } from "./testing";
import type { ListedView } from "./view";

function rows(prefix: string, n: number, fields: Partial<MessageSummary> = {}): MessageSummary[] {
  return Array.from({ length: n }, (_, i) => row(`${prefix}${i}`, fields));
}

function page(list: MessageSummary[], ownCount = list.length, count = 500): ListPage {
  return { rows: list, own_count: ownCount, count };
}

// A service whose List answers from a fixed mailbox content and whose other calls succeed unless told otherwise.
function fakeCalls(content: MessageSummary[] = []) {
  const calls = {
    List: vi.fn(async (_source: Source, offset: number, limit: number) => {
      const slice = content.slice(offset, offset + limit);
      return page(slice, slice.length, content.length);
    }),
    Group: vi.fn(async (list: MessageSummary[]) => groupBySubject(list)),
    Move: vi.fn<ListCalls["Move"]>(async () => null),
    Remind: vi.fn<ListCalls["Remind"]>(async () => null),
    SetFlags: vi.fn<ListCalls["SetFlags"]>(async () => null),
  };
  return calls satisfies ListCalls;
}

async function loaded(view: ListedView, content: MessageSummary[]) {
  const calls = fakeCalls(content);
  const list = new ConversationList(view, calls);
  await list.reload();
  return { list, calls };
}

const ids = (list: ConversationList) => list.state.conversations.map((c) => c.id);
const conv = (list: ConversationList, id: string): ConversationView => {
  const found = list.state.conversations.find((c) => c.id === id);
  if (!found) throw new Error(`no conversation ${id}`);
  return found;
};

describe("paging", () => {
  it.each([
    ["a full page leaves the list open", [page(rows("a", 50))], [0], 50, false, 50],
    ["a full page then a short one ends it", [page(rows("a", 50)), page(rows("b", 20))], [0, 50], 70, true, 70],
    ["a short first page ends it", [page(rows("a", 3))], [0], 3, true, 3],
    ["the offset follows own_count", [page(rows("a", 45), 50), page(rows("b", 10), 12)], [0, 50], 62, true, 55],
    ["an empty page ends it", [page([], 0, 0)], [0], 0, true, 0],
  ])("%s", async (_, pages, starts, offset, reachedEnd, rowCount) => {
    const calls = fakeCalls();
    for (const p of pages) calls.List.mockResolvedValueOnce(p);
    const list = new ConversationList({ kind: "inbox" }, calls);
    await list.reload();
    for (let i = 1; i < pages.length; i++) await list.loadMore();
    expect(calls.List.mock.calls.map((c) => c[1])).toEqual(starts);
    expect(list.offset).toBe(offset);
    expect(list.rows).toHaveLength(rowCount);
    expect(list.state).toMatchObject({ reachedEnd, loaded: true, loading: false, count: pages.at(-1)!.count });
  });

  it("asks for the view's source with the page size", async () => {
    const { calls } = await loaded({ kind: "search", query: "from:ada", title: "Ada" }, []);
    expect(calls.List).toHaveBeenCalledWith({ kind: "search", query: "from:ada" }, 0, PAGE_SIZE);
  });

  it("loads no further page after the end or while a load runs", async () => {
    const { list, calls } = await loaded({ kind: "inbox" }, rows("a", 10));
    await list.loadMore();
    expect(calls.List).toHaveBeenCalledTimes(1);

    const running = new ConversationList({ kind: "inbox" }, calls);
    const pending = running.reload();
    await running.loadMore();
    await pending;
    expect(calls.List).toHaveBeenCalledTimes(2);
  });

  it("a reload replaces the rows and starts from the top", async () => {
    const content = rows("a", 120);
    const { list, calls } = await loaded({ kind: "inbox" }, content);
    await list.loadMore();
    expect(list.rows).toHaveLength(100);
    await list.reload();
    expect(calls.List.mock.lastCall?.[1]).toBe(0);
    expect(list.rows).toHaveLength(50);
    expect(list.offset).toBe(50);
    expect(list.state.reachedEnd).toBe(false);
  });
});

describe("generations", () => {
  it("drops the list answer of an older load", async () => {
    const calls = fakeCalls();
    const first = deferred<ListPage>();
    const second = deferred<ListPage>();
    calls.List.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const list = new ConversationList({ kind: "inbox" }, calls);
    const a = list.reload();
    const b = list.reload();
    second.resolve(page([row("new")]));
    await b;
    first.resolve(page([row("old")]));
    await a;
    expect(ids(list)).toEqual(["new"]);
    expect(list.rows.map((r) => r.id)).toEqual(["new"]);
    expect(calls.Group).toHaveBeenCalledTimes(1);
  });

  it("drops the grouping of an older load", async () => {
    const calls = fakeCalls();
    const oldGroup = deferred<ConversationView[]>();
    calls.List.mockResolvedValueOnce(page([row("old")])).mockResolvedValueOnce(page([row("new")]));
    calls.Group.mockReturnValueOnce(oldGroup.promise);
    const list = new ConversationList({ kind: "inbox" }, calls);
    const a = list.reload();
    await vi.waitFor(() => expect(calls.Group).toHaveBeenCalledTimes(1));
    await list.reload();
    oldGroup.resolve(groupBySubject([row("old")]));
    await a;
    expect(ids(list)).toEqual(["new"]);
    expect(list.state.loading).toBe(false);
  });

  it("drops the failure of an older load", async () => {
    const calls = fakeCalls([row("a")]);
    const first = deferred<ListPage>();
    calls.List.mockReturnValueOnce(first.promise);
    const list = new ConversationList({ kind: "inbox" }, calls);
    const a = list.reload();
    await list.reload();
    first.reject(new Error("timed out"));
    await a;
    expect(list.state).toMatchObject({ error: "", loaded: true });
    expect(ids(list)).toEqual(["a"]);
  });

  it("drops a regrouping that a reload overtook", async () => {
    const { list, calls } = await loaded({ kind: "inbox" }, [row("a"), row("b")]);
    const undo = await list.markDone(conv(list, "a"));
    const stale = deferred<ConversationView[]>();
    calls.Group.mockReturnValueOnce(stale.promise);
    const undoing = undo!();
    await vi.waitFor(() => expect(calls.Group).toHaveBeenCalledTimes(2));
    calls.List.mockResolvedValueOnce(page([row("b")]));
    await list.reload();
    stale.resolve(groupBySubject([row("a"), row("b")]));
    await undoing;
    expect(ids(list)).toEqual(["b"]);
  });
});

describe("load failures", () => {
  it.each([
    ["the list", "List"],
    ["the grouping", "Group"],
  ] as const)("a failure of %s keeps the earlier conversations and shows the error", async (_, failing) => {
    const { list, calls } = await loaded({ kind: "inbox" }, rows("a", 60));
    calls[failing].mockRejectedValueOnce(new Error("Server unreachable"));
    await list.loadMore();
    expect(list.state).toMatchObject({ error: "Server unreachable", loading: false, loaded: true });
    expect(list.state.conversations).toHaveLength(50);
    list.dismissError();
    expect(list.state.error).toBe("");
  });

  it("a later successful load clears the error", async () => {
    const { list, calls } = await loaded({ kind: "inbox" }, rows("a", 3));
    calls.List.mockRejectedValueOnce(new Error("down"));
    await list.reload();
    expect(list.state.error).toBe("down");
    await list.reload();
    expect(list.state.error).toBe("");
  });
});

describe("moves", () => {
  const mixed = [row("in", { subject: "s" }), row("sent", { subject: "s", mailbox: "Sent" })];
  const archived = [row("ar", { subject: "s", mailbox: "Archive" }), row("se", { subject: "s", mailbox: "Sent" })];
  const inSent = [row("se", { subject: "s", mailbox: "Sent" }), row("in", { subject: "s" })];

  it.each([
    ["done in the inbox", { kind: "inbox" }, mixed, "markDone", ["in"], "Archive", "INBOX"],
    ["trash in the inbox", { kind: "inbox" }, mixed, "trash", ["in"], "Trash", "INBOX"],
    ["move to inbox from Sent", { kind: "folder", name: "Sent" }, inSent, "moveToInbox", ["se"], "INBOX", "Sent"],
    [
      "move to inbox from Archive",
      { kind: "folder", name: "Archive" },
      archived,
      "moveToInbox",
      ["ar"],
      "INBOX",
      "Archive",
    ],
    ["trash in Archive", { kind: "folder", name: "Archive" }, archived, "trash", ["ar"], "Trash", "Archive"],
    ["done in a label", { kind: "label", id: "L", name: "Work" }, mixed, "markDone", ["in"], "Archive", "INBOX"],
    [
      "done in a label, out of the inbox",
      { kind: "label", id: "L", name: "W" },
      archived,
      "markDone",
      ["ar"],
      "Archive",
      "INBOX",
    ],
    [
      "move to inbox from a search",
      { kind: "search", query: "q" },
      archived,
      "moveToInbox",
      ["ar"],
      "INBOX",
      "Archive",
    ],
    ["trash in a search", { kind: "search", query: "q" }, mixed, "trash", ["in"], "Trash", "INBOX"],
  ] as const)("%s", async (_, view, content, action, moved, target, back) => {
    const { list, calls } = await loaded(view, [...content, row("other")]);
    const undo = await list[action](conv(list, "s"));
    expect(calls.Move.mock.calls).toEqual([[moved, target]]);
    expect(ids(list)).toEqual(["other"]);

    await undo!();
    expect(calls.Move.mock.calls[1]).toEqual([moved, back]);
    expect(ids(list)).toEqual(["other", "s"]);
    expect(list.rows.map((r) => r.id).sort()).toEqual([...content.map((r) => r.id), "other"].sort());
  });

  it("takes the conversation out before the server answers", async () => {
    const { list, calls } = await loaded({ kind: "inbox" }, [row("a"), row("b")]);
    const moving = deferred<null>();
    calls.Move.mockReturnValueOnce(moving.promise);
    const result = list.markDone(conv(list, "a"));
    expect(ids(list)).toEqual(["b"]);
    expect(list.rows.map((r) => r.id)).toEqual(["b"]);
    moving.resolve(null);
    expect(await result).toBeTypeOf("function");
  });

  it("a refused move puts the rows back, shows the error and offers no undo", async () => {
    const { list, calls } = await loaded({ kind: "inbox" }, [row("a"), row("b")]);
    calls.Move.mockRejectedValueOnce(new Error("Mailbox is read-only"));
    expect(await list.trash(conv(list, "a"))).toBeUndefined();
    expect(ids(list)).toEqual(["b", "a"]);
    expect(list.state.error).toBe("Mailbox is read-only");
  });

  it("a refused undo leaves the conversation out and shows the error", async () => {
    const { list, calls } = await loaded({ kind: "inbox" }, [row("a"), row("b")]);
    const undo = await list.markDone(conv(list, "a"));
    calls.Move.mockRejectedValueOnce(new Error("offline"));
    await undo!();
    expect(ids(list)).toEqual(["b"]);
    expect(list.state.error).toBe("offline");
  });

  it("an undo after a reload that already brought the rows back does not double them", async () => {
    const content = [row("a"), row("b")];
    const { list } = await loaded({ kind: "inbox" }, content);
    const undo = await list.markDone(conv(list, "a"));
    await list.reload();
    await undo!();
    expect(list.rows.map((r) => r.id)).toEqual(["a", "b"]);
  });

  it("does nothing for a conversation without messages", async () => {
    const { list, calls } = await loaded({ kind: "inbox" }, [row("a")]);
    const empty = { ...conv(list, "a"), id: "empty", messages: [] };
    expect(await list.markDone(empty)).toBeUndefined();
    expect(calls.Move).not.toHaveBeenCalled();
    expect(ids(list)).toEqual(["a"]);
  });
});

describe("reminders", () => {
  const at = new Date("2026-12-16T08:00:00Z");

  it("takes the conversation out and reminds of its target ids", async () => {
    const content = [row("x", { subject: "s", mailbox: "Archive" }), row("y", { subject: "s", mailbox: "Sent" })];
    const { list, calls } = await loaded({ kind: "label", id: "L", name: "W" }, [...content, row("b")]);
    expect(await list.remind(conv(list, "s"), at)).toBe(true);
    expect(calls.Remind).toHaveBeenCalledWith(["x"], at);
    expect(ids(list)).toEqual(["b"]);
  });

  it("a refused reminder puts the rows back and shows the error", async () => {
    const { list, calls } = await loaded({ kind: "inbox" }, [row("a"), row("b")]);
    calls.Remind.mockRejectedValueOnce(new Error("no"));
    expect(await list.remind(conv(list, "a"), at)).toBe(false);
    expect(ids(list).sort()).toEqual(["a", "b"]);
    expect(list.state.error).toBe("no");
  });
});

describe("flags", () => {
  const unreadPair = [
    row("a1", { subject: "a", flags: [] }),
    row("a2", { subject: "a", flags: ["\\Seen", "\\Flagged"] }),
  ];

  it.each([
    ["mark unread", "setUnread", true, [[], ["\\Seen"]], [[], ["\\Flagged"]], true, true],
    ["mark read", "setUnread", false, [["\\Seen"], []], [["\\Seen"], ["\\Seen", "\\Flagged"]], false, true],
    ["star", "setStarred", true, [["\\Flagged"], []], [["\\Flagged"], ["\\Seen", "\\Flagged"]], true, true],
    ["unstar", "setStarred", false, [[], ["\\Flagged"]], [[], ["\\Seen"]], true, false],
  ] as const)("%s", async (_, action, on, [add, remove], flags, unread, starred) => {
    const { list, calls } = await loaded({ kind: "inbox" }, [...unreadPair, row("b")]);
    await list[action](conv(list, "a"), on);
    expect(calls.SetFlags).toHaveBeenCalledWith(["a1", "a2"], add, remove);
    expect(list.rows.slice(0, 2).map((r) => r.flags)).toEqual(flags);
    expect(conv(list, "a")).toMatchObject({ is_unread: unread, is_starred: starred });
    expect(conv(list, "a").messages.map((m) => m.flags)).toEqual(flags);
    expect(conv(list, "b").messages[0].flags).toEqual(["\\Seen"]);
  });

  it("changes the flags before the server answers", async () => {
    const { list, calls } = await loaded({ kind: "inbox" }, unreadPair);
    const setting = deferred<null>();
    calls.SetFlags.mockReturnValueOnce(setting.promise);
    const done = list.setUnread(conv(list, "a"), false);
    expect(conv(list, "a").is_unread).toBe(false);
    setting.resolve(null);
    await done;
  });

  it("a refused read change brings the earlier rows back", async () => {
    const { list, calls } = await loaded({ kind: "inbox" }, unreadPair);
    calls.SetFlags.mockRejectedValueOnce(new Error("refused"));
    await list.setUnread(conv(list, "a"), false);
    expect(list.rows.map((r) => r.flags)).toEqual([[], ["\\Seen", "\\Flagged"]]);
    expect(conv(list, "a").is_unread).toBe(true);
    expect(list.state.error).toBe("refused");
  });

  it("a refused star change reloads the list and shows the error", async () => {
    const { list, calls } = await loaded({ kind: "inbox" }, unreadPair);
    calls.SetFlags.mockRejectedValueOnce(new Error("refused"));
    await list.setStarred(conv(list, "a"), false);
    expect(calls.List).toHaveBeenCalledTimes(2);
    expect(conv(list, "a").is_starred).toBe(true);
    expect(list.state.error).toBe("refused");
  });

  it("marking read locally adds the flag once and calls nothing", async () => {
    const { list, calls } = await loaded({ kind: "inbox" }, unreadPair);
    list.markReadLocally(conv(list, "a"));
    expect(list.rows.map((r) => r.flags)).toEqual([["\\Seen"], ["\\Seen", "\\Flagged"]]);
    expect(conv(list, "a").is_unread).toBe(false);
    expect(calls.SetFlags).not.toHaveBeenCalled();
  });
});

describe("markAllDone", () => {
  it.each([
    [
      "every conversation's inbox copies",
      { kind: "inbox" },
      [row("a"), row("b"), row("s", { mailbox: "Sent" })],
      3,
      ["a", "b", "s"],
    ],
    ["one conversation", { kind: "inbox" }, [row("a")], 1, ["a"]],
    [
      "in a label, what lies outside Sent",
      { kind: "label", id: "L", name: "W" },
      [row("a", { mailbox: "Archive" }), row("s", { mailbox: "Sent" })],
      2,
      ["a"],
    ],
  ] as const)("archives %s", async (_, view, content, answer, moved) => {
    const { list, calls } = await loaded(view, [...content]);
    calls.List.mockResolvedValueOnce(page([]));
    expect(await list.markAllDone()).toBe(answer);
    expect(calls.Move).toHaveBeenCalledWith(moved, "Archive");
    expect(calls.List).toHaveBeenCalledTimes(2);
    expect(list.state.conversations).toEqual([]);
  });

  it("empties the list at once", async () => {
    const { list, calls } = await loaded({ kind: "inbox" }, [row("a"), row("b")]);
    const moving = deferred<null>();
    calls.Move.mockReturnValueOnce(moving.promise);
    const done = list.markAllDone();
    expect(list.state.conversations).toEqual([]);
    expect(list.rows).toEqual([]);
    moving.resolve(null);
    expect(await done).toBe(2);
  });

  it("answers 0 and calls nothing with no conversations", async () => {
    const { list, calls } = await loaded({ kind: "inbox" }, []);
    expect(await list.markAllDone()).toBe(0);
    expect(calls.Move).not.toHaveBeenCalled();
  });

  it("a refusal answers 0, reloads and shows the error", async () => {
    const { list, calls } = await loaded({ kind: "inbox" }, [row("a")]);
    calls.Move.mockRejectedValueOnce(new Error("busy"));
    expect(await list.markAllDone()).toBe(0);
    expect(ids(list)).toEqual(["a"]);
    expect(list.state.error).toBe("busy");
  });
});

describe("neighbour", () => {
  it.each([
    ["b", 1, "c"],
    ["b", -1, "a"],
    ["a", -1, undefined],
    ["c", 1, undefined],
    ["gone", 1, undefined],
  ] as const)("of %j by %d is %j", async (id, step, expected) => {
    const { list } = await loaded({ kind: "inbox" }, [row("a"), row("b"), row("c")]);
    expect(list.neighbour(id, step)?.id).toBe(expected);
  });
});

describe("subscribe", () => {
  it("notifies each change with a new state until removed", async () => {
    const list = new ConversationList({ kind: "inbox" }, fakeCalls([row("a")]));
    const seen: unknown[] = [];
    const stop = list.subscribe(() => seen.push(list.state));
    await list.reload();
    expect(seen).toHaveLength(2);
    expect(seen[0]).not.toBe(seen[1]);
    stop();
    list.dismissError();
    expect(seen).toHaveLength(2);
  });
});

describe("a later page", () => {
  it("is grouped with the conversations it touches, and conversations it leaves alone keep their objects", async () => {
    const first = [row("a1", { subject: "A" }), row("b1", { subject: "B" })];
    const second = [row("a2", { subject: "A" }), row("c1", { subject: "C" })];
    const calls = fakeCalls();
    calls.List.mockResolvedValueOnce(page(first, PAGE_SIZE)).mockResolvedValueOnce(page(second, second.length));
    const list = new ConversationList({ kind: "inbox" }, calls);
    await list.reload();
    const [a, b] = list.state.conversations;
    await list.loadMore();

    expect(calls.Group.mock.lastCall?.[0]).toEqual([first[0], ...second]);
    expect(ids(list)).toEqual(["A", "B", "C"]);
    const [a2, b2] = list.state.conversations;
    expect(b2).toBe(b);
    expect(a2).not.toBe(a);
    expect(a2.messages.map((m) => m.id)).toEqual(["a1", "a2"]);
  });
});

describe("grouping again", () => {
  const at = (day: number) => `2026-12-${String(day).padStart(2, "0")}T09:00:00Z`;
  const dated = (id: string, day: number, fields: Partial<MessageSummary> = {}) =>
    row(id, { subject: id.replace(/\d+$/, ""), date: at(day), ...fields });
  // Dated conversations, as the service groups them: newest first.
  const groupByDate = (list: MessageSummary[]) =>
    groupBySubject([...list].sort((a, b) => (b.date ?? "").localeCompare(a.date ?? ""))).map((c) => ({
      ...c,
      date: c.messages[0].date ?? undefined,
    }));

  async function shown(before: MessageSummary[]) {
    const calls = fakeCalls();
    calls.Group.mockImplementation(async (list: MessageSummary[]) => groupByDate(list));
    calls.List.mockResolvedValueOnce(page(before));
    const list = new ConversationList({ kind: "inbox" }, calls);
    await list.reload();
    calls.Group.mockClear();
    return { list, calls };
  }

  it.each([
    {
      name: "a reload that brings the same rows asks nothing and keeps every object",
      after: [dated("a1", 3), dated("b1", 2)],
      sent: [],
      order: ["a", "b"],
    },
    {
      name: "a changed message regroups its conversation alone",
      after: [dated("a1", 3), dated("b1", 2, { flags: [] })],
      sent: [["b1"]],
      order: ["a", "b"],
    },
    {
      name: "a new conversation is grouped alone and placed by its date",
      after: [dated("c1", 4), dated("a1", 3), dated("b1", 2)],
      sent: [["c1"]],
      order: ["c", "a", "b"],
    },
    {
      name: "a message arriving into a shown conversation regroups that conversation whole",
      after: [dated("b2", 4), dated("a1", 3), dated("b1", 2)],
      sent: [["b2"], ["b2", "b1"]],
      order: ["b", "a"],
    },
    {
      name: "a conversation whose messages left is not asked about",
      after: [dated("b1", 2)],
      sent: [],
      order: ["b"],
    },
  ])("$name", async ({ after, sent, order }) => {
    const { list, calls } = await shown([dated("a1", 3), dated("b1", 2)]);
    const before = new Map(list.state.conversations.map((c) => [c.id, c]));
    calls.List.mockResolvedValueOnce(page(after));
    await list.reload();
    expect(calls.Group.mock.calls.map(([given]) => given.map((r) => r.id))).toEqual(sent);
    expect(ids(list)).toEqual(order);
    const regrouped = new Set(sent.flat().map((id) => id.replace(/\d+$/, "")));
    for (const c of list.state.conversations) {
      if (before.has(c.id) && !regrouped.has(c.id)) expect(c, c.id).toBe(before.get(c.id));
    }
  });

  it("groups a message with the shown conversation its subject names in one call", async () => {
    // Keys the way the service does, for the one prefix this case uses.
    const keyed = (list: MessageSummary[]) => {
      const groups = new Map<string, MessageSummary[]>();
      for (const r of [...list].sort((a, b) => (b.date ?? "").localeCompare(a.date ?? ""))) {
        const key = `subject:${(r.subject ?? "").replace(/^re:\s*/i, "").toLowerCase()}`;
        groups.set(key, [...(groups.get(key) ?? []), r]);
      }
      return [...groups].map(([key, messages]) => ({
        ...conversation(key, messages),
        date: messages[0].date ?? undefined,
      }));
    };
    const calls = fakeCalls();
    calls.Group.mockImplementation(async (list: MessageSummary[]) => keyed(list));
    calls.List.mockResolvedValueOnce(page([dated("a1", 3), dated("p1", 2, { subject: "Plans" })]));
    const list = new ConversationList({ kind: "inbox" }, calls);
    await list.reload();
    calls.Group.mockClear();
    const reply = dated("p2", 4, { subject: "Re: Plans" });
    calls.List.mockResolvedValueOnce(page([reply, dated("a1", 3), dated("p1", 2, { subject: "Plans" })]));
    await list.reload();
    expect(calls.Group.mock.calls.map(([given]) => given.map((r) => r.id))).toEqual([["p2", "p1"]]);
    expect(ids(list)).toEqual(["subject:plans", "subject:a"]);
  });

  it("keeps the order of first listing where the dates agree, and puts undated conversations last", async () => {
    const { list, calls } = await shown([dated("a1", 3), row("u1", { subject: "u" }), dated("b1", 3)]);
    calls.List.mockResolvedValueOnce(
      page([row("n1", { subject: "n" }), dated("a1", 3), row("u1", { subject: "u" }), dated("b1", 3), dated("c1", 3)]),
    );
    await list.reload();
    expect(ids(list)).toEqual(["a", "b", "c", "n", "u"]);
  });

  it("follows a change signal until told to stop", async () => {
    const { list, calls } = await loaded({ kind: "inbox" }, rows("a", 2));
    const changes = new ChangeSignal();
    const stop = list.followChanges(changes);
    changes.notify();
    await vi.waitFor(() => expect(calls.List).toHaveBeenCalledTimes(2));
    stop();
    changes.notify();
    expect(calls.List).toHaveBeenCalledTimes(2);
  });
});

describe("a first page asked for at start-up", () => {
  const early = (list: MessageSummary[]) =>
    Promise.resolve({ page: page(list, list.length, list.length), conversations: groupBySubject(list) });

  it.each([
    { name: "is shown without asking again", answer: early([row("early")]), shown: ["early"], asked: 0 },
    { name: "that failed is asked for again", answer: Promise.resolve(null), shown: ["a0"], asked: 1 },
    { name: "that was never asked for leaves the list to ask", answer: null, shown: ["a0"], asked: 1 },
  ])("$name", async ({ answer, shown, asked }) => {
    const calls = fakeCalls(rows("a", 1));
    const list = new ConversationList({ kind: "inbox" }, calls);
    list.startWith(answer);
    await list.reload();
    expect(ids(list)).toEqual(shown);
    expect(calls.List).toHaveBeenCalledTimes(asked);
    expect(list.state).toMatchObject({ loaded: true, loading: false, reachedEnd: true });
  });

  it("serves the first load only: a reload asks the service", async () => {
    const calls = fakeCalls(rows("a", 1));
    const list = new ConversationList({ kind: "inbox" }, calls);
    list.startWith(early([row("early")]));
    await list.reload();
    await list.reload();
    expect(ids(list)).toEqual(["a0"]);
  });

  it("is dropped when a reload overtakes the load waiting for it", async () => {
    const calls = fakeCalls(rows("a", 1));
    const pending = deferred<FirstPage | null>();
    const list = new ConversationList({ kind: "inbox" }, calls);
    list.startWith(pending.promise);
    const first = list.reload();
    await list.reload();
    pending.resolve({ page: page([row("early")]), conversations: groupBySubject([row("early")]) });
    await first;
    expect(ids(list)).toEqual(["a0"]);
  });
});
