import { describe, expect, it } from "vitest";
import type { Draft, PickedAttachment } from "@/lib/bridge/types";
import { type ComposeContext, emptyDraft } from "./types";
import {
  canSend,
  droppedOn,
  expandedContext,
  isEmpty,
  outgoing,
  updateContext,
  updateDraft,
  withAttachments,
  withIdempotencyKey,
  withModeDraft,
  withoutAttachment,
} from "./context";

const ann = { name: "Ann", email: "ann@example.com" };
const file = (id: string): PickedAttachment => ({ id, filename: `${id}.txt`, content_type: "text/plain", size: 3 });

function context(draft: Partial<Draft> = {}, more: Partial<ComposeContext> = {}): ComposeContext {
  return { key: 1, draft: { ...emptyDraft(), ...draft }, threadIds: [], attachments: [], ...more };
}

describe("canSend and isEmpty", () => {
  it.each([
    { name: "nothing at all", ctx: context(), sending: false, send: false, empty: true },
    { name: "text without a recipient", ctx: context({ body: "hi" }), sending: false, send: false, empty: false },
    { name: "a recipient and text", ctx: context({ to: [ann], body: "hi" }), sending: false, send: true, empty: false },
    {
      name: "a Bcc recipient only",
      ctx: context({ bcc: [ann], body: "hi" }),
      sending: false,
      send: true,
      empty: false,
    },
    { name: "a blank body", ctx: context({ to: [ann], body: " \n\t" }), sending: false, send: false, empty: true },
    {
      name: "a forward with only quoted text",
      ctx: context({ to: [ann], quoted: "> earlier" }),
      sending: false,
      send: true,
      empty: true,
    },
    {
      name: "a reply with only attachments",
      ctx: context({ to: [ann] }, { attachments: [file("a")] }),
      sending: false,
      send: false,
      empty: false,
    },
    { name: "while a send runs", ctx: context({ cc: [ann], body: "hi" }), sending: true, send: false, empty: false },
  ])("$name", ({ ctx, sending, send, empty }) => {
    expect(canSend(ctx, sending)).toBe(send);
    expect(isEmpty(ctx)).toBe(empty);
  });
});

describe("outgoing", () => {
  it("carries attachment ids, thread ids and both times as UTC text", () => {
    const ctx = context(
      { to: [ann], body: "hi" },
      {
        attachments: [file("a"), file("b")],
        threadIds: ["m1", "m2"],
        sendAt: new Date(Date.UTC(2026, 0, 2, 8, 30)),
        remindAt: new Date(Date.UTC(2026, 0, 3, 9, 0)),
      },
    );
    expect(outgoing(ctx)).toEqual({
      draft: ctx.draft,
      attachments: ["a", "b"],
      thread_ids: ["m1", "m2"],
      send_at: "2026-01-02T08:30:00.000Z",
      remind_at: "2026-01-03T09:00:00.000Z",
    });
  });

  it("leaves the times out when none is chosen", () => {
    const out = outgoing(context({ to: [ann], body: "hi" }));
    expect(out).not.toHaveProperty("send_at");
    expect(out).not.toHaveProperty("remind_at");
    expect(out.attachments).toEqual([]);
    expect(out.thread_ids).toEqual([]);
  });
});

describe("idempotency key", () => {
  it("is chosen once, kept by the window the reply grows into and sent with the message", () => {
    const keyed = withIdempotencyKey(context({ to: [ann], body: "hi" }));
    expect(keyed.idempotencyKey).toMatch(/^[0-9a-f]{32}$/);
    expect(withIdempotencyKey(keyed)).toBe(keyed);
    expect(expandedContext(keyed).idempotencyKey).toBe(keyed.idempotencyKey);
    expect(outgoing(keyed).idempotency_key).toBe(keyed.idempotencyKey);
    expect(outgoing(context({ to: [ann], body: "hi" }))).not.toHaveProperty("idempotency_key");
  });

  it.each([
    ["typing", (c: ComposeContext) => updateDraft(c, { body: "more" })],
    ["a send time", (c: ComposeContext) => updateContext(c, { sendAt: new Date(0) })],
    ["another reply mode", (c: ComposeContext) => withModeDraft(c, "replyAll", emptyDraft())],
    ["a file added", (c: ComposeContext) => withAttachments(c, [file("b")])],
    ["a file removed", (c: ComposeContext) => withoutAttachment(c, "a")],
  ])("is dropped by %s: a changed message is another message", (_, change) => {
    const keyed = withIdempotencyKey(context({ to: [ann], body: "hi" }, { attachments: [file("a")] }));
    const changed = change(keyed);
    expect(changed.idempotencyKey).toBeUndefined();
    expect(withIdempotencyKey(changed).idempotencyKey).not.toBe(keyed.idempotencyKey);
  });
});

describe("context updates", () => {
  it("a draft update keeps the other draft members", () => {
    const next = updateDraft(context({ to: [ann], subject: "S" }), { body: "typed" });
    expect(next.draft).toMatchObject({ to: [ann], subject: "S", body: "typed" });
  });

  it("switching mode takes the new draft but keeps the typed body", () => {
    const reply = context({ to: [ann], subject: "Re: plan", body: "my words", quoted: "> q", in_reply_to: "<1>" });
    const forward: Draft = { ...emptyDraft(), subject: "Fwd: plan", quoted: "---- forwarded", body: "server body" };
    const next = withModeDraft(reply, "forward", forward);
    expect(next.mode).toBe("forward");
    expect(next.draft).toEqual({ ...forward, body: "my words" });
  });

  it("appends picked files and ignores an empty or missing answer", () => {
    const one = withAttachments(context(), [file("a")]);
    expect(withAttachments(one, [file("b")]).attachments.map((a) => a.id)).toEqual(["a", "b"]);
    expect(withAttachments(one, [])).toBe(one);
    expect(withAttachments(one, null)).toBe(one);
  });

  it.each([
    { name: "its own target", mine: "drop-1", target: "drop-1", files: [file("x")], ids: ["x"] },
    { name: "another composer", mine: "drop-1", target: "drop-2", files: [file("x")], ids: [] },
    { name: "no target under the pointer", mine: "drop-1", target: "", files: [file("x")], ids: [] },
    { name: "an empty drop", mine: "drop-1", target: "drop-1", files: [], ids: [] },
  ])("a drop on $name", ({ mine, target, files, ids }) => {
    expect(droppedOn(context(), mine, { target, files }).attachments.map((a) => a.id)).toEqual(ids);
  });
});

describe("expanding", () => {
  it("keeps the work and takes a key no inline reply uses", () => {
    const inline = context({ to: [ann], body: "typed" }, { key: 7, mode: "reply", attachments: [file("a")] });
    expect(expandedContext(inline)).toEqual({ ...inline, key: 100007 });
  });
});
