"use client";

import { CalendarClock, Clock, Paperclip, Plus, Send, X } from "lucide-react";
import { useState } from "react";
import { TimePickerDialog } from "@/components/time-picker-dialog";
import { useTimePresets } from "@/hooks/use-time-presets";
import { Button } from "@/components/ui/button";
import { KeyHint } from "@/components/ui/key-hint";
import { Menu, MenuContent, MenuItem, MenuSeparator, MenuTrigger } from "@/components/ui/menu";
import { Spinner } from "@/components/ui/spinner";
import { Tooltip } from "@/components/ui/tooltip";
import { withoutAttachment } from "@/lib/compose/context";
import { formatSize, formatWhen } from "@/lib/format";
import { keyHint } from "@/lib/keys";
import type { Composer } from "./use-composer";

function Chip({ icon: Icon, text, onRemove }: { icon: typeof Clock; text: string; onRemove: () => void }) {
  return (
    <li className="flex h-7 max-w-[18rem] items-center gap-1.5 rounded-full bg-brand-soft pr-1 pl-2.5 text-meta text-brand">
      <Icon aria-hidden className="size-3.5 shrink-0" />
      <span className="truncate">{text}</span>
      <Button
        variant="ghost"
        size="icon"
        aria-label="Remove"
        onClick={onRemove}
        className="size-5 shrink-0 rounded-full hover:bg-brand/15 hover:text-brand"
      >
        <X aria-hidden className="size-3" />
      </Button>
    </li>
  );
}

export function ChipsRow({ composer }: { composer: Composer }) {
  const { ctx, update } = composer;
  if (!ctx.sendAt && !ctx.remindAt && ctx.attachments.length === 0) return null;
  return (
    <ul aria-label="Attachments and times" className="flex flex-wrap gap-1.5">
      {ctx.sendAt && (
        <Chip
          icon={CalendarClock}
          text={`Send ${formatWhen(ctx.sendAt)}`}
          onRemove={() => update({ sendAt: undefined })}
        />
      )}
      {ctx.remindAt && (
        <Chip
          icon={Clock}
          text={`Remind ${formatWhen(ctx.remindAt)}`}
          onRemove={() => update({ remindAt: undefined })}
        />
      )}
      {ctx.attachments.map((a) => (
        <Chip
          key={a.id}
          icon={Paperclip}
          text={`${a.filename} · ${formatSize(a.size)}`}
          onRemove={() => update({ attachments: withoutAttachment(ctx, a.id).attachments })}
        />
      ))}
    </ul>
  );
}

type Picking = "remind" | "sendLater" | null;

export function OptionsMenu({ composer }: { composer: Composer }) {
  const [picking, setPicking] = useState<Picking>(null);
  const presets = useTimePresets(picking !== null);
  const { ctx, update, attach } = composer;
  return (
    <>
      <Menu>
        <MenuTrigger
          aria-label="More options"
          className="inline-flex size-8 items-center justify-center rounded-full text-muted-foreground ring-1 ring-border hover:bg-accent"
        >
          <Plus aria-hidden className="size-4" />
        </MenuTrigger>
        <MenuContent side="top">
          {ctx.original && (
            <MenuItem onClick={() => setPicking("remind")}>
              <Clock aria-hidden /> Remind Me
            </MenuItem>
          )}
          <MenuItem onClick={() => setPicking("sendLater")}>
            <CalendarClock aria-hidden /> Send Later
          </MenuItem>
          <MenuSeparator />
          <MenuItem onClick={() => void attach()}>
            <Paperclip aria-hidden /> Attach…
          </MenuItem>
          <p className="px-2 pt-1 pb-1.5 text-small text-muted-text">or drop files here</p>
        </MenuContent>
      </Menu>
      <TimePickerDialog
        title={picking === "remind" ? "Remind me" : "Send later"}
        open={picking !== null}
        onOpenChange={(open) => !open && setPicking(null)}
        onPick={(time) => {
          update(picking === "remind" ? { remindAt: time } : { sendAt: time });
          setPicking(null);
        }}
        presets={presets}
      />
    </>
  );
}

export function SendButton({ composer, onSend }: { composer: Composer; onSend: () => void }) {
  const scheduled = composer.ctx.sendAt !== undefined;
  const Icon = scheduled ? CalendarClock : Send;
  return (
    <Tooltip side="top" content={`${scheduled ? "Schedule" : "Send"} (${keyHint("mod+Enter")})`}>
      <Button
        size="lg"
        disabled={!composer.canSend}
        onClick={onSend}
        className="bg-primary text-primary-foreground hover:bg-primary/90"
      >
        {composer.sending ? <Spinner className="size-4" /> : <Icon aria-hidden className="size-4" />}
        {scheduled ? "Schedule" : "Send"}
        <KeyHint keys="mod+Enter" className="border-white/40 bg-transparent text-white" />
      </Button>
    </Tooltip>
  );
}

export function ComposeFooter({ composer, onSend }: { composer: Composer; onSend: () => void }) {
  return (
    <div className="flex flex-col gap-2">
      <ChipsRow composer={composer} />
      {composer.error && (
        <p role="alert" className="text-ui text-destructive">
          {composer.error}
        </p>
      )}
      <div className="flex items-center justify-between gap-2">
        <OptionsMenu composer={composer} />
        <SendButton composer={composer} onSend={onSend} />
      </div>
    </div>
  );
}
