// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import type { Discussion, Message, MessageSummary, ThreadView } from "@/lib/bridge/types";
import { conversation, deferred, row } from "./testing";
import { latestBodyArrived, type ThreadCalls, ThreadStore } from "./thread-store";

const read = ["\\Seen"];
const m1 = row("m1", { subject: "Plans", date: "2026-12-01T09:00:00Z", mailbox: "INBOX" });
const m2 = row("m2", { subject: "Re: Plans", date: "2026-12-02T09:00:00Z", mailbox: "Sent" });
const m3 = row("m3", { subject: "Re: Plans", date: "2026-12-03T09:00:00Z", mailbox: "" });

function discussion(id: string, subject = "Plans"): Discussion {
  return { id, subject, is_owner: true, members: null, comments: null, messages: null };
}

function body(id: string, fields: Partial<Message> = {}): Message {
  return { id, uid: 0, flags: read, body_text: `text of ${id}`, ...fields };
}

function fakeCalls(view: Partial<ThreadView> = {}) {
  return {
    Thread: vi.fn<ThreadCalls["Thread"]>(async () => ({ messages: [], discussions: [], can_discuss: false, ...view })),
    Message: vi.fn<ThreadCalls["Message"]>(async (_mailbox, id) => body(id)),
    SplitQuoted: vi.fn<ThreadCalls["SplitQuoted"]>(async (text) => ({ visible: text, quoted: "" })),
  } satisfies ThreadCalls;
}

function store(messages: MessageSummary[], calls: ThreadCalls, mailbox = "Archive") {
  return new ThreadStore({ ...conversation("c", messages), subject: "Plans", mailbox }, calls);
}

describe("loading", () => {
  it("asks for the thread and joins the conversation's messages it lacks, by date", async () => {
    const calls = fakeCalls({ messages: [m3, m1], discussions: [discussion("d1")], can_discuss: true });
    const thread = store([m2, m1], calls);
    await thread.load();
    expect(calls.Thread).toHaveBeenCalledWith("Archive", "Plans");
    expect(thread.state.messages.map((m) => m.id)).toEqual(["m1", "m2", "m3"]);
    expect(thread.state.discussions.map((d) => d.id)).toEqual(["d1"]);
    expect(thread.state.canDiscuss).toBe(true);
  });

  it.each([
    ["all read: the latest", [m1, m2, m3], ["m3"]],
    ["unread ones too", [{ ...m1, flags: [] }, m2, m3], ["m1", "m3"]],
  ])("unfolds %s and fetches their bodies", async (_, messages, unfolded) => {
    const calls = fakeCalls({ messages });
    const thread = store(messages, calls);
    await thread.load();
    expect(thread.state.expanded).toEqual(unfolded);
    // The latest first: it is the body the reader shows first.
    expect(calls.Message.mock.calls.map((c) => c[1])).toEqual([...unfolded].reverse());
    expect(Object.keys(thread.state.bodies).sort()).toEqual(unfolded);
  });

  it("asks for the bodies to unfold while the thread is still on its way", async () => {
    const calls = fakeCalls();
    const answer = deferred<ThreadView>();
    calls.Thread.mockReturnValueOnce(answer.promise);
    const unread = { ...m1, flags: [] };
    const thread = store([unread, m2], calls);
    const loading = thread.load();
    await vi.waitFor(() => expect(calls.Message.mock.calls.map((c) => c[1])).toEqual(["m2", "m1"]));
    answer.resolve({ messages: [unread, m2, m3], discussions: [], can_discuss: false });
    await loading;
    // The thread's newer message becomes the latest and is fetched too; none is fetched twice.
    expect(calls.Message.mock.calls.map((c) => c[1])).toEqual(["m2", "m1", "m3"]);
    expect(thread.state.expanded).toEqual(["m1", "m3"]);
  });

  it.each([
    ["its own mailbox", m2, "Sent"],
    ["the conversation's without one", m3, "Archive"],
  ])("fetches a body from %s", async (_, message, mailbox) => {
    const calls = fakeCalls({ messages: [message] });
    await store([message], calls).load();
    expect(calls.Message).toHaveBeenCalledWith(mailbox, message.id);
  });

  it("goes on with the messages at hand when the thread fails", async () => {
    const calls = fakeCalls();
    calls.Thread.mockRejectedValueOnce(new Error("Thread unavailable"));
    const thread = store([m2, m1], calls);
    await thread.load();
    expect(thread.state.error).toBe("Thread unavailable");
    expect(thread.state.messages.map((m) => m.id)).toEqual(["m1", "m2"]);
    expect(thread.state.bodies.m2?.message.id).toBe("m2");
  });

  it("drops the answer of an older load", async () => {
    const calls = fakeCalls();
    const old = deferred<ThreadView>();
    calls.Thread.mockReturnValueOnce(old.promise).mockResolvedValueOnce({
      messages: [m1],
      discussions: [discussion("new")],
      can_discuss: true,
    });
    const thread = store([m1], calls);
    const first = thread.load();
    await thread.load();
    old.resolve({ messages: [m1, m2], discussions: [discussion("old")], can_discuss: false });
    await first;
    expect(thread.state.discussions.map((d) => d.id)).toEqual(["new"]);
    expect(thread.state.messages.map((m) => m.id)).toEqual(["m1"]);
  });

  it("loading again keeps what was unfolded and fetches no body twice", async () => {
    const calls = fakeCalls({ messages: [m1, m2, m3] });
    const thread = store([m1, m2, m3], calls);
    await thread.load();
    await thread.toggle("m1");
    await thread.load();
    expect(thread.state.expanded.sort()).toEqual(["m1", "m3"]);
    expect(calls.Message).toHaveBeenCalledTimes(2);
  });
});

describe("bodies", () => {
  it.each([
    ["a plain body is split", body("m1"), { visible: "text of m1", quoted: "" }, 1],
    ["an HTML body is not", body("m1", { body_html: "<p>hi</p>" }), undefined, 0],
    ["a blank HTML body counts as plain", body("m1", { body_html: " " }), { visible: "text of m1", quoted: "" }, 1],
  ])("%s", async (_, message, split, splits) => {
    const calls = fakeCalls({ messages: [m1] });
    calls.Message.mockResolvedValue(message);
    const thread = store([m1], calls);
    await thread.load();
    expect(thread.state.bodies.m1).toEqual(split ? { message, split } : { message });
    expect(calls.SplitQuoted).toHaveBeenCalledTimes(splits);
  });

  it("fetches a body once at a time and not again once it is here", async () => {
    const calls = fakeCalls({ messages: [m1, m2] });
    const thread = store([m1, m2], calls);
    await thread.load();
    await Promise.all([thread.fetchBody("m1"), thread.fetchBody("m1"), thread.fullMessage("m1")]);
    await thread.toggle("m2");
    await thread.toggle("m2");
    expect(calls.Message.mock.calls.map((c) => c[1])).toEqual(["m2", "m1"]);
  });

  it("folding only hides, and unfolding after a failure tries again", async () => {
    const calls = fakeCalls({ messages: [m1, m2] });
    const thread = store([m1, m2], calls);
    await thread.load();
    calls.Message.mockRejectedValueOnce(new Error("Message gone"));
    await thread.toggle("m1");
    expect(thread.state.error).toBe("Message gone");
    expect(thread.state.bodies.m1).toBeUndefined();
    await thread.toggle("m1");
    expect(thread.state.expanded).toEqual(["m2"]);
    await thread.toggle("m1");
    expect(thread.state.bodies.m1?.message.id).toBe("m1");
    expect(calls.Message).toHaveBeenCalledTimes(3);
  });

  it("fullMessage asks for a body that could not be fetched, and rejects when that fails too", async () => {
    const calls = fakeCalls({ messages: [m1] });
    const thread = store([m1], calls);
    calls.Message.mockRejectedValueOnce(new Error("one")).mockRejectedValueOnce(new Error("two"));
    await expect(thread.fullMessage("m1")).rejects.toThrow("two");
    expect((await thread.fullMessage("m1")).id).toBe("m1");
  });
});

describe("discussions", () => {
  it("refreshing changes only the discussions and ignores failures", async () => {
    const calls = fakeCalls({ messages: [m1], discussions: [discussion("d1")], can_discuss: true });
    const thread = store([m1], calls);
    await thread.load();
    calls.Thread.mockResolvedValueOnce({ messages: [m1, m2], discussions: [discussion("d2")], can_discuss: false });
    await thread.refreshDiscussions();
    expect(thread.state.discussions.map((d) => d.id)).toEqual(["d2"]);
    expect(thread.state.canDiscuss).toBe(false);
    expect(thread.state.messages.map((m) => m.id)).toEqual(["m1"]);

    calls.Thread.mockRejectedValueOnce(new Error("offline"));
    await thread.refreshDiscussions();
    expect(thread.state.discussions.map((d) => d.id)).toEqual(["d2"]);
    expect(thread.state.error).toBe("");
  });

  it("a change replaces its discussion and leaving removes it", async () => {
    const calls = fakeCalls({ messages: [m1], discussions: [discussion("d1"), discussion("d2")] });
    const thread = store([m1], calls);
    await thread.load();
    thread.replaceDiscussion(discussion("d2", "Renamed"));
    expect(thread.state.discussions.map((d) => d.subject)).toEqual(["Plans", "Renamed"]);
    thread.removeDiscussion("d1");
    expect(thread.state.discussions.map((d) => d.id)).toEqual(["d2"]);
  });
});

describe("the star", () => {
  it.each([
    [true, [["\\Seen", "\\Flagged"], ["\\Flagged"]]],
    [false, [["\\Seen"], []]],
  ])("%j sets every message's flag", (on, flags) => {
    const thread = store([m1, { ...m2, flags: ["\\Flagged"] }], fakeCalls());
    thread.setStarredLocally(on);
    expect(thread.state.messages.map((m) => m.flags)).toEqual(flags);
  });
});

describe("latestBodyArrived", () => {
  const state = (messages: MessageSummary[], bodies: string[]) => ({
    messages,
    bodies: Object.fromEntries(bodies.map((id) => [id, { message: body(id) }])),
    expanded: [],
    discussions: [],
    canDiscuss: false,
    error: "",
  });

  it.each([
    ["several messages, the latest body here", state([m1, m2], ["m2"]), true],
    ["several messages, only an earlier body", state([m1, m2], ["m1"]), false],
    ["a single message", state([m1], ["m1"]), false],
    ["no messages", state([], []), false],
  ])("%s: %j", (_, s, arrived) => {
    expect(latestBodyArrived(s)).toBe(arrived);
  });
});
