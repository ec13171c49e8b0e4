import type { Draft, DroppedAttachments, Outgoing, PickedAttachment } from "@/lib/bridge/types";
import type { ComposeContext } from "./types";

// A changed message is another message: it gets its own idempotency key when it is sent.
export function updateContext(ctx: ComposeContext, members: Partial<Omit<ComposeContext, "key">>): ComposeContext {
  return { ...ctx, idempotencyKey: undefined, ...members };
}

export function updateDraft(ctx: ComposeContext, members: Partial<Draft>): ComposeContext {
  return { ...ctx, idempotencyKey: undefined, draft: { ...ctx.draft, ...members } };
}

function newIdempotencyKey(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

// The context as it is sent: with the key of its earlier tries, or a new one at the first.
export function withIdempotencyKey(ctx: ComposeContext): ComposeContext {
  return ctx.idempotencyKey ? ctx : { ...ctx, idempotencyKey: newIdempotencyKey() };
}

function recipientCount(draft: Draft): number {
  return draft.to.length + draft.cc.length + draft.bcc.length;
}

// Quoted text alone is enough: a forward may go out with nothing typed.
export function canSend(ctx: ComposeContext, sending: boolean): boolean {
  if (sending || recipientCount(ctx.draft) === 0) return false;
  return ctx.draft.body.trim() !== "" || ctx.draft.quoted !== "";
}

// Attachments count as work worth asking about, even though they alone cannot be sent.
export function isEmpty(ctx: ComposeContext): boolean {
  return ctx.draft.body.trim() === "" && ctx.attachments.length === 0;
}

export function outgoing(ctx: ComposeContext): Outgoing {
  const out: Outgoing = {
    draft: ctx.draft,
    attachments: ctx.attachments.map((a) => a.id),
    thread_ids: ctx.threadIds,
  };
  if (ctx.sendAt) out.send_at = ctx.sendAt.toISOString();
  if (ctx.remindAt) out.remind_at = ctx.remindAt.toISOString();
  if (ctx.idempotencyKey) out.idempotency_key = ctx.idempotencyKey;
  return out;
}

// The new mode's draft replaces recipients, subject and quoted text; what was typed stays.
export function withModeDraft(ctx: ComposeContext, mode: ComposeContext["mode"], answer: Draft): ComposeContext {
  return { ...ctx, mode, idempotencyKey: undefined, draft: { ...answer, body: ctx.draft.body } };
}

export function withAttachments(ctx: ComposeContext, files: readonly PickedAttachment[] | null): ComposeContext {
  if (!files || files.length === 0) return ctx;
  return { ...ctx, idempotencyKey: undefined, attachments: [...ctx.attachments, ...files] };
}

export function withoutAttachment(ctx: ComposeContext, id: string): ComposeContext {
  return { ...ctx, idempotencyKey: undefined, attachments: ctx.attachments.filter((a) => a.id !== id) };
}

// Only the composer under the pointer takes a drop.
export function droppedOn(ctx: ComposeContext, targetId: string, drop: DroppedAttachments): ComposeContext {
  if (!targetId || drop.target !== targetId) return ctx;
  return withAttachments(ctx, drop.files);
}

// The same work in a window: a key far past the inline ones makes it a new composer there.
export function expandedContext(ctx: ComposeContext): ComposeContext {
  return { ...ctx, key: ctx.key + 100000 };
}
