"use client";

import { Archive, Clock, Inbox, Paperclip, Star, Trash2 } from "lucide-react";
import { memo } from "react";
import { LabelChip } from "@/components/label-chip";
import { IconButton } from "@/components/ui/icon-button";
import { ContextMenuItem, ContextMenuSeparator } from "@/components/ui/context-menu";
import type { ConversationView } from "@/lib/bridge/types";
import { formatListDate } from "@/lib/format";
import { cn } from "@/lib/utils";

// What a row can ask of its list; each takes the row's own conversation.
export interface RowActions {
  select: (c: ConversationView) => void;
  open: (c: ConversationView) => void;
  // "done" or "moveToInbox", whichever the view offers for e.
  move: (c: ConversationView) => void;
  remind: (c: ConversationView) => void;
  trash: (c: ConversationView) => void;
  label: (c: ConversationView) => void;
  toggleRead: (c: ConversationView) => void;
  toggleStar: (c: ConversationView) => void;
}

export interface ConversationRowProps {
  conversation: ConversationView;
  index: number;
  selected: boolean;
  // True where the view offers "Done"; elsewhere e moves back to the inbox.
  inboxLike: boolean;
  actions: RowActions;
  // Offset from the top of the list, in pixels.
  top: number;
  // A right click on the row: the list's one context menu then opens for it.
  onMenu: (c: ConversationView) => void;
}

const MAX_CHIPS = 3;

// Memoised: a selection change or a scroll step then renders only the rows whose props changed, which keeps
// j/k and scrolling within a frame on long lists.
export const ConversationRow = memo(function ConversationRow({
  conversation: c,
  index,
  selected,
  inboxLike,
  actions,
  top,
  onMenu,
}: ConversationRowProps) {
  const moveLabel = inboxLike ? "Done" : "Move to Inbox";
  return (
    <div
      role="row"
      aria-rowindex={index + 1}
      aria-selected={selected}
      data-conversation={c.id}
      style={{ transform: `translateY(${top}px)` }}
      onMouseDown={(e) => e.button === 0 && actions.select(c)}
      onClick={() => actions.open(c)}
      onContextMenu={() => {
        actions.select(c);
        onMenu(c);
      }}
      className={cn(
        "group absolute top-0 left-0 flex h-[2.75rem] w-full cursor-default items-center border-l-[3px] border-transparent pr-3 pl-2.5 text-body hover:bg-accent",
        selected && "border-brand bg-brand-soft hover:bg-brand-soft",
      )}
    >
      <div role="gridcell" className="flex min-w-0 flex-1 items-center gap-3">
        <span className="flex w-2 shrink-0 justify-center">
          {c.is_unread && (
            <span className="size-[0.375rem] rounded-full bg-brand">
              <span className="sr-only">Unread</span>
            </span>
          )}
        </span>
        <span className={cn("w-[12rem] shrink-0 truncate", c.is_unread && "font-medium")}>
          {c.participants}
          {c.messages.length > 1 && (
            <span className="ml-1 text-small font-normal text-muted-text">{c.messages.length}</span>
          )}
        </span>
        <span className="flex min-w-0 flex-1 items-baseline gap-2">
          <span className={cn("max-w-[60%] shrink-0 truncate", c.is_unread && "font-medium")}>{c.subject}</span>
          <span className="min-w-0 flex-1 truncate text-muted-text">{c.snippet}</span>
        </span>
        {c.labels.length > 0 && (
          <span className="flex shrink-0 gap-1">
            {c.labels.slice(0, MAX_CHIPS).map((l) => (
              <LabelChip key={l.id} label={l} />
            ))}
          </span>
        )}
      </div>
      {/* The hover buttons sit inside the row; their presses and clicks stay out of the row's own. */}
      <div role="gridcell" className="flex w-[7rem] shrink-0 items-center justify-end gap-1.5">
        <span className="flex items-center gap-1.5 group-hover:hidden">
          {c.is_starred && (
            <>
              <Star aria-hidden className="size-3.5 fill-remind text-remind" />
              <span className="sr-only">Starred</span>
            </>
          )}
          {c.has_attachments && (
            <>
              <Paperclip aria-hidden className="size-3.5 text-muted-text" />
              <span className="sr-only">Has attachments</span>
            </>
          )}
          <span className={cn("text-meta tabular-nums", c.is_unread ? "text-foreground" : "text-muted-text")}>
            {formatListDate(c.date)}
          </span>
        </span>
        <span
          className="hidden items-center group-hover:flex"
          onMouseDown={(e) => e.stopPropagation()}
          onClick={(e) => e.stopPropagation()}
        >
          <IconButton label={moveLabel} hint="E" className="size-7" onClick={() => actions.move(c)}>
            {inboxLike ? <Archive /> : <Inbox />}
          </IconButton>
          <IconButton label="Remind me" hint="H" className="size-7" onClick={() => actions.remind(c)}>
            <Clock />
          </IconButton>
          <IconButton label="Trash" hint="#" className="size-7" onClick={() => actions.trash(c)}>
            <Trash2 />
          </IconButton>
        </span>
      </div>
    </div>
  );
});

export interface RowMenuItemsProps {
  conversation: ConversationView;
  inboxLike: boolean;
  actions: RowActions;
}

// What the list's context menu offers for the row it opened on.
export function RowMenuItems({ conversation: c, inboxLike, actions }: RowMenuItemsProps) {
  const moveLabel = inboxLike ? "Done" : "Move to Inbox";
  return (
    <>
      <ContextMenuItem onClick={() => actions.toggleRead(c)}>
        {c.is_unread ? "Mark as read" : "Mark as unread"}
      </ContextMenuItem>
      <ContextMenuItem onClick={() => actions.toggleStar(c)}>{c.is_starred ? "Unstar" : "Star"}</ContextMenuItem>
      <ContextMenuItem onClick={() => actions.label(c)}>Label…</ContextMenuItem>
      <ContextMenuItem onClick={() => actions.remind(c)}>Remind me…</ContextMenuItem>
      <ContextMenuSeparator />
      <ContextMenuItem onClick={() => actions.move(c)}>{moveLabel}</ContextMenuItem>
      <ContextMenuItem
        onClick={() => actions.trash(c)}
        className="text-destructive data-[highlighted]:text-destructive"
      >
        Trash
      </ContextMenuItem>
    </>
  );
}
