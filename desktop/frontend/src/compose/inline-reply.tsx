"use client";

import { ChevronDown, Forward, Maximize2, Reply, ReplyAll, X } from "lucide-react";
import { useEffect, useRef } from "react";
import { Menu, MenuContent, MenuItem, MenuTrigger } from "@/components/ui/menu";
import { Tooltip } from "@/components/ui/tooltip";
import { useShortcuts } from "@/hooks/use-shortcuts";
import type { ReplyMode } from "@/lib/bridge/types";
import { recipientsLine } from "@/lib/compose/recipients";
import type { ComposeContext } from "@/lib/compose/types";
import { ComposeFooter } from "./compose-footer";
import { GrowingTextarea } from "./growing-textarea";
import { useComposer } from "./use-composer";
import { Button } from "@/components/ui/button";

const MODES: { mode: ReplyMode; label: string; icon: typeof Reply }[] = [
  { mode: "reply", label: "Reply", icon: Reply },
  { mode: "replyAll", label: "Reply All", icon: ReplyAll },
  { mode: "forward", label: "Forward", icon: Forward },
];

export interface InlineReplyProps {
  context: ComposeContext;
  onClose: () => void;
  // Hands the context over to be opened in a window.
  onExpand: (context: ComposeContext) => void;
  onSent: (text: string) => void;
}

export function InlineReply({ context, onClose, onExpand, onSent }: InlineReplyProps) {
  const composer = useComposer(context);
  const { ctx } = composer;
  const body = useRef<HTMLTextAreaElement>(null);
  const current = MODES.find((m) => m.mode === ctx.mode) ?? MODES[0];
  const ModeIcon = current.icon;

  useEffect(() => body.current?.focus(), []);

  const closeIfEmpty = () => {
    if (composer.isEmpty) onClose();
  };
  // Escape belongs to the reply while it is open, so the reader stays.
  useShortcuts({ Escape: closeIfEmpty });

  const send = async () => {
    const text = await composer.send();
    if (text !== undefined) onSent(text);
  };

  return (
    <section
      aria-label="Reply"
      {...composer.dropProps}
      className="pointer-events-auto rounded-xl border border-border bg-popover p-3 shadow-lg"
    >
      <div className="flex items-center gap-1.5">
        <Menu>
          <MenuTrigger
            aria-label={`${current.label}, change how to reply`}
            className="inline-flex h-7 items-center gap-0.5 rounded-md px-1.5 text-muted-foreground hover:bg-accent"
          >
            <ModeIcon aria-hidden className="size-4" />
            <ChevronDown aria-hidden className="size-3" />
          </MenuTrigger>
          <MenuContent>
            {MODES.map(({ mode, label, icon: Icon }) => (
              <MenuItem key={mode} onClick={() => void composer.switchMode(mode)}>
                <Icon aria-hidden /> {label}
              </MenuItem>
            ))}
          </MenuContent>
        </Menu>
        <p className="min-w-0 flex-1 truncate text-ui">
          <span className="text-muted-text">To: </span>
          {recipientsLine(ctx.draft)}
        </p>
        <Tooltip content="Open in a window">
          <Button
            variant="ghost"
            size="icon"
            aria-label="Expand"
            onClick={() => onExpand(ctx)}
            className="size-7 text-muted-foreground hover:text-muted-foreground"
          >
            <Maximize2 aria-hidden className="size-3.5" />
          </Button>
        </Tooltip>
        <Tooltip content="Discard (Esc)">
          <Button
            variant="ghost"
            size="icon"
            aria-label="Close"
            onClick={onClose}
            className="size-7 text-muted-foreground hover:text-muted-foreground"
          >
            <X aria-hidden className="size-4" />
          </Button>
        </Tooltip>
      </div>
      <GrowingTextarea
        ref={body}
        aria-label="Message"
        placeholder="Say hello"
        rows={3}
        value={ctx.draft.body}
        onChange={(e) => composer.setDraft({ body: e.target.value })}
        onKeyDown={(e) => {
          if ((e.ctrlKey || e.metaKey) && e.key === "Enter") {
            e.preventDefault();
            void send();
          } else if (e.key === "Escape" && !e.nativeEvent.isComposing) {
            e.preventDefault();
            closeIfEmpty();
          }
        }}
        className="mt-2 max-h-[18rem] min-h-[4rem] overflow-y-auto px-1"
      />
      <div className="mt-2">
        <ComposeFooter composer={composer} onSend={() => void send()} />
      </div>
    </section>
  );
}
