"use client";

import {
  AlarmClock,
  Archive,
  ArrowLeft,
  ChevronDown,
  ChevronUp,
  Ellipsis,
  Forward,
  Inbox,
  MailOpen,
  Star,
  Tag,
  Trash2,
} from "lucide-react";
import { PersonAvatar } from "@/components/person-avatar";
import { IconButton } from "@/components/ui/icon-button";
import { Menu, MenuContent, MenuItem, MenuSeparator, MenuTrigger } from "@/components/ui/menu";
import type { Address } from "@/lib/bridge/types";

export interface ReaderHeaderProps {
  counterpart: Address;
  starred: boolean;
  offersDone: boolean;
  offersMoveToInbox: boolean;
  hasNext: boolean;
  hasPrevious: boolean;
  on: {
    back: () => void;
    trash: () => void;
    label: () => void;
    remind: () => void;
    done: () => void;
    previous: () => void;
    next: () => void;
    toggleStar: () => void;
    markUnread: () => void;
    moveToInbox: () => void;
    forward: () => void;
  };
}

export function ReaderHeader({
  counterpart,
  starred,
  offersDone,
  offersMoveToInbox,
  hasNext,
  hasPrevious,
  on,
}: ReaderHeaderProps) {
  return (
    <header className="drag flex h-[52px] shrink-0 items-center gap-2 border-b border-border px-3">
      <IconButton label="Back" hint="Esc" onClick={on.back} className="no-drag">
        <ArrowLeft />
      </IconButton>
      <PersonAvatar address={counterpart.email} name={counterpart.name} size={28} />
      <div className="min-w-0 flex-1 leading-tight">
        <div className="truncate text-body font-semibold">{counterpart.name || counterpart.email}</div>
        {counterpart.name && (
          <div className="no-drag truncate text-small text-muted-text select-text">{counterpart.email}</div>
        )}
      </div>
      <div className="no-drag flex items-center gap-0.5">
        <IconButton label="Trash" hint="#" onClick={on.trash}>
          <Trash2 />
        </IconButton>
        <IconButton label="Label" hint="L" onClick={on.label}>
          <Tag />
        </IconButton>
        <IconButton label="Remind me" hint="H" onClick={on.remind}>
          <AlarmClock />
        </IconButton>
        {offersDone && (
          <IconButton label="Done" hint="E" onClick={on.done}>
            <Archive />
          </IconButton>
        )}
        <span aria-hidden className="mx-1 h-5 w-px bg-border" />
        <IconButton label="Previous conversation" hint="K" onClick={on.previous} disabled={!hasPrevious}>
          <ChevronUp />
        </IconButton>
        <IconButton label="Next conversation" hint="J" onClick={on.next} disabled={!hasNext}>
          <ChevronDown />
        </IconButton>
        <Menu>
          <MenuTrigger
            aria-label="More"
            className="inline-flex size-8 items-center justify-center rounded-md text-muted-foreground outline-none hover:bg-accent hover:text-accent-foreground focus-visible:ring-2 focus-visible:ring-ring/50 data-[popup-open]:bg-accent [&_svg]:size-4"
          >
            <Ellipsis />
          </MenuTrigger>
          <MenuContent align="end">
            <MenuItem onClick={on.toggleStar}>
              <Star />
              {starred ? "Unstar" : "Star"}
            </MenuItem>
            <MenuItem onClick={on.markUnread}>
              <MailOpen />
              Mark as unread
            </MenuItem>
            {offersMoveToInbox && (
              <MenuItem onClick={on.moveToInbox}>
                <Inbox />
                Move to Inbox
              </MenuItem>
            )}
            <MenuSeparator />
            <MenuItem onClick={on.forward}>
              <Forward />
              Forward
            </MenuItem>
          </MenuContent>
        </Menu>
      </div>
    </header>
  );
}
