"use client";

import { EVENT } from "@/lib/bridge/generated";
import { useCallback, useEffect, useRef, useState } from "react";
import { api } from "@/lib/bridge/api";
import { bridge } from "@/lib/bridge/bridge";
import { chooseAttachments } from "@/lib/bridge/files";
import type { Draft, PickedAttachment, ReplyMode } from "@/lib/bridge/types";
import {
  canSend as contextCanSend,
  droppedOn,
  isEmpty as contextIsEmpty,
  outgoing,
  updateContext,
  updateDraft,
  withAttachments,
  withIdempotencyKey,
  withModeDraft,
} from "@/lib/compose/context";
import type { ComposeContext } from "@/lib/compose/types";
import { errorText } from "@/lib/errors";
import { useLatest } from "@/hooks/use-latest";

export type ContextMembers = Partial<Omit<ComposeContext, "key">>;

export interface Composer {
  ctx: ComposeContext;
  update: (members: ContextMembers) => void;
  setDraft: (members: Partial<Draft>) => void;
  canSend: boolean;
  isEmpty: boolean;
  sending: boolean;
  error: string;
  switchMode: (mode: ReplyMode) => Promise<void>;
  send: () => Promise<string | undefined>;
  attach: () => Promise<void>;
  dropProps: { id: string; "data-file-drop-target": true; onDrop: (e: React.DragEvent) => void };
}

let dropTargets = 0;

export function useComposer(initial: ComposeContext): Composer {
  const [ctx, setCtx] = useState(initial);
  const [sending, setSending] = useState(false);
  const [error, setError] = useState("");
  const [dropId] = useState(() => `composer-drop-${++dropTargets}`);
  // Read by send, so a double press sees the first one running.
  const running = useRef(false);
  const current = useLatest(ctx);

  const change = useCallback((next: (now: ComposeContext) => ComposeContext) => setCtx(next), []);

  useEffect(
    () => bridge().on(EVENT.attachmentsDropped, (e) => change((now) => droppedOn(now, dropId, e.data))),
    [change, dropId],
  );

  const update = useCallback((members: ContextMembers) => change((now) => updateContext(now, members)), [change]);
  const setDraft = useCallback((members: Partial<Draft>) => change((now) => updateDraft(now, members)), [change]);

  const switchMode = useCallback(
    async (mode: ReplyMode) => {
      const original = current.current.original;
      if (!original) return;
      try {
        const answer = await api.ReplyDraft(original, mode);
        change((now) => withModeDraft(now, mode, answer));
        setError("");
      } catch (err) {
        setError(errorText(err));
      }
    },
    [change, current],
  );

  const send = useCallback(async () => {
    const before = current.current;
    if (running.current || !contextCanSend(before, false)) return undefined;
    // The key stays with the draft, so pressing send again after a lost answer repeats it.
    const now = withIdempotencyKey(before);
    if (now !== before) change((latest) => (latest === before ? now : latest));
    running.current = true;
    setSending(true);
    setError("");
    try {
      return await api.Send(outgoing(now));
    } catch (err) {
      setError(errorText(err));
      return undefined;
    } finally {
      running.current = false;
      setSending(false);
    }
  }, [change, current]);

  const add = useCallback((files: PickedAttachment[] | null) => change((now) => withAttachments(now, files)), [change]);

  const attach = useCallback(async () => {
    try {
      add(await chooseAttachments());
    } catch (err) {
      setError(errorText(err));
    }
  }, [add]);

  // The window hands drops over as an event; a browser against serve mode uploads what was dropped.
  const onDrop = useCallback(
    (e: React.DragEvent) => {
      const b = bridge();
      const files = Array.from(e.dataTransfer?.files ?? []);
      if (b.mode !== "serve" || files.length === 0) return;
      e.preventDefault();
      e.stopPropagation();
      b.uploadFiles<PickedAttachment[] | null>(files).then(add, (err) => setError(errorText(err)));
    },
    [add],
  );

  return {
    ctx,
    update,
    setDraft,
    canSend: contextCanSend(ctx, sending),
    isEmpty: contextIsEmpty(ctx),
    sending,
    error,
    switchMode,
    send,
    attach,
    dropProps: { id: dropId, "data-file-drop-target": true, onDrop },
  };
}
