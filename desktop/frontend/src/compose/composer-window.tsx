"use client";

import { Dialog as BaseDialog } from "@base-ui/react/dialog";
import { X } from "lucide-react";
import { useRef, useState } from "react";
import { PersonAvatar } from "@/components/person-avatar";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogTitle } from "@/components/ui/dialog";
import { IconButton } from "@/components/ui/icon-button";
import type { ComposeContext } from "@/lib/compose/types";
import { useApp } from "@/state/app-context";
import { ComposeFooter } from "./compose-footer";
import { GrowingTextarea } from "./growing-textarea";
import { QuotedText } from "./quoted-text";
import { RecipientField } from "./recipient-field";
import { useComposer } from "./use-composer";

const TITLES = { reply: "Reply", replyAll: "Reply All", forward: "Forward" } as const;

export function composerTitle(ctx: ComposeContext): string {
  return ctx.mode ? TITLES[ctx.mode] : "New message";
}

// Open while the shell holds a context; a new key builds a new window, so nothing of the last one stays.
export function ComposerWindow() {
  const composing = useApp((app) => app.composing);
  const close = useApp((app) => app.closeCompose);
  if (!composing) return null;
  return <ComposerDialog key={composing.key} initial={composing} onClose={close} />;
}

function ComposerDialog({ initial, onClose }: { initial: ComposeContext; onClose: () => void }) {
  const composer = useComposer(initial);
  const { ctx, setDraft } = composer;
  const show = useApp((app) => app.show);
  const me = useApp((app) => app.me);
  const displayName = useApp((app) => app.user?.display_name ?? "");
  const [asking, setAsking] = useState(false);
  const [copies, setCopies] = useState(initial.draft.cc.length > 0 || initial.draft.bcc.length > 0);
  const popup = useRef<HTMLDivElement>(null);
  const body = useRef<HTMLTextAreaElement>(null);

  const requestClose = () => {
    if (composer.isEmpty) onClose();
    else setAsking(true);
  };

  const send = async () => {
    const text = await composer.send();
    if (text === undefined) return;
    show(text);
    onClose();
  };

  const onKeyDown = (e: React.KeyboardEvent) => {
    // Keys from the dialogs it opens pass through here too; they are theirs.
    if (!(e.target instanceof Node) || !popup.current?.contains(e.target)) return;
    const mod = e.ctrlKey || e.metaKey;
    if (mod && e.key === "Enter") {
      e.preventDefault();
      void send();
    } else if (mod && e.key.toLowerCase() === "k") {
      // The palette stays shut while writing.
      e.preventDefault();
      e.stopPropagation();
    } else if (e.key === "Escape" && !e.nativeEvent.isComposing) {
      e.preventDefault();
      e.stopPropagation();
      requestClose();
    }
  };

  return (
    <>
      <Dialog
        open
        onOpenChange={(open, details) => {
          if (open) return;
          // Escape is handled above, where it can ask first; a click outside leaves without asking.
          if (details.reason === "escape-key") return;
          onClose();
        }}
      >
        <DialogContent
          ref={popup}
          showClose={false}
          onKeyDown={onKeyDown}
          initialFocus={ctx.draft.to.length > 0 ? body : undefined}
          {...composer.dropProps}
          className="flex max-h-[min(680px,calc(100vh-4rem))] max-w-[48rem] flex-col gap-0 p-0"
        >
          <DialogTitle className="sr-only">{composerTitle(ctx)}</DialogTitle>
          <header className="flex items-center gap-2.5 border-b px-4 py-2.5">
            <PersonAvatar name={displayName} address={me} size={30} />
            <div className="min-w-0 flex-1">
              <p className="truncate text-body font-medium">{me}</p>
              {displayName && <p className="truncate text-small text-muted-text">{displayName}</p>}
            </div>
            <IconButton label="Close" onClick={requestClose}>
              <X aria-hidden />
            </IconButton>
          </header>
          <div className="min-h-0 flex-1 overflow-y-auto px-4">
            <div className="flex items-start border-b">
              <RecipientField
                label="To"
                value={ctx.draft.to}
                onChange={(to) => setDraft({ to })}
                autoFocus={initial.draft.to.length === 0}
                className="flex-1"
              />
              <button
                type="button"
                aria-label="Cc and Bcc"
                aria-expanded={copies}
                onClick={() => setCopies((c) => !c)}
                className="mt-2.5 shrink-0 rounded px-1.5 py-0.5 text-meta text-muted-text hover:bg-accent"
              >
                Cc Bcc
              </button>
            </div>
            {copies && (
              <>
                <RecipientField
                  label="Cc"
                  value={ctx.draft.cc}
                  onChange={(cc) => setDraft({ cc })}
                  className="border-b"
                />
                <RecipientField
                  label="Bcc"
                  value={ctx.draft.bcc}
                  onChange={(bcc) => setDraft({ bcc })}
                  className="border-b"
                />
              </>
            )}
            <input
              aria-label="Subject"
              placeholder="Subject"
              value={ctx.draft.subject}
              onChange={(e) => setDraft({ subject: e.target.value })}
              className="h-10 w-full border-b bg-transparent text-control font-medium outline-none placeholder:text-faint"
            />
            <GrowingTextarea
              ref={body}
              aria-label="Message"
              placeholder="Say hello"
              value={ctx.draft.body}
              onChange={(e) => setDraft({ body: e.target.value })}
              className="mt-3 min-h-[12rem]"
            />
            <QuotedText text={ctx.draft.quoted} />
          </div>
          <div className="border-t px-4 py-3">
            <ComposeFooter composer={composer} onSend={() => void send()} />
          </div>
        </DialogContent>
      </Dialog>
      <DiscardQuestion open={asking} onKeep={() => setAsking(false)} onDiscard={onClose} />
    </>
  );
}

function DiscardQuestion({ open, onKeep, onDiscard }: { open: boolean; onKeep: () => void; onDiscard: () => void }) {
  const discard = useRef<HTMLButtonElement>(null);
  return (
    <Dialog open={open} onOpenChange={(next) => !next && onKeep()}>
      {open && (
        <DialogContent role="alertdialog" showClose={false} initialFocus={discard} className="max-w-[24rem]">
          <DialogTitle>Discard this draft?</DialogTitle>
          <DialogDescription>What you wrote won’t be kept.</DialogDescription>
          <DialogFooter>
            <BaseDialog.Close render={<Button variant="secondary" />}>Keep writing</BaseDialog.Close>
            <Button ref={discard} variant="destructive" onClick={onDiscard}>
              Discard
            </Button>
          </DialogFooter>
        </DialogContent>
      )}
    </Dialog>
  );
}
