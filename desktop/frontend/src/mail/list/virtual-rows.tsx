"use client";

import { useVirtualizer } from "@tanstack/react-virtual";
import { type ReactNode, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { ContextMenu, ContextMenuContent, ContextMenuTrigger } from "@/components/ui/context-menu";
import { useLatest } from "@/hooks/use-latest";
import type { ConversationView } from "@/lib/bridge/types";
import { ConversationRow, type RowActions, RowMenuItems } from "./conversation-row";

// 2.75rem at the page's 14-px rem.
export const ROW_HEIGHT = 38.5;
// The next page is asked for while the end of the list is still this far below the visible area.
export const LOOK_AHEAD = 400;
const OVERSCAN = 8;

export interface VirtualRowsProps {
  label: string;
  conversations: readonly ConversationView[];
  current: string | undefined;
  active: boolean;
  inboxLike: boolean;
  actions: RowActions;
  loadMore: () => void;
  footer: ReactNode;
}

// Only the rows on screen and a margin around them are rendered, so a list of thousands scrolls as one of
// fifty does.
export function VirtualRows({
  label,
  conversations,
  current,
  active,
  inboxLike,
  actions,
  loadMore,
  footer,
}: VirtualRowsProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const marker = useRef<HTMLDivElement>(null);
  // A new key function makes the virtualiser measure every row again, so it changes only with the rows.
  const getItemKey = useCallback((i: number) => conversations[i].id, [conversations]);
  // The virtualiser re-renders this component itself; it is meant to stay out of memoisation.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: conversations.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: OVERSCAN,
    getItemKey,
  });

  // Observed afresh whenever the rows change: a marker still in range after a page arrives asks for the next.
  const latestLoadMore = useLatest(loadMore);
  useEffect(() => {
    const root = scroller.current;
    const target = marker.current;
    if (!root || !target || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting)) latestLoadMore.current();
      },
      { root, rootMargin: `0px 0px ${LOOK_AHEAD}px 0px` },
    );
    observer.observe(target);
    return () => observer.disconnect();
  }, [conversations, latestLoadMore]);

  const index = useMemo(
    () => (current === undefined ? -1 : conversations.findIndex((c) => c.id === current)),
    [conversations, current],
  );
  useEffect(() => {
    if (active && index >= 0) virtualizer.scrollToIndex(index, { align: "auto" });
  }, [active, index, virtualizer]);

  // One context menu for the list, opened for the row that was right-clicked (a row's own handler runs before
  // the menu's); a right click between rows opens nothing.
  const menuTarget = useRef<ConversationView | null>(null);
  const [menuFor, setMenuFor] = useState<ConversationView | null>(null);
  const [menuOpen, setMenuOpen] = useState(false);
  const onMenu = useCallback((c: ConversationView) => {
    menuTarget.current = c;
    setMenuFor(c);
  }, []);
  const onMenuOpenChange = useCallback((open: boolean) => {
    if (open && !menuTarget.current) return;
    if (!open) menuTarget.current = null;
    setMenuOpen(open);
  }, []);

  return (
    // Focusable, so a long list scrolls from the keyboard even where its rows hold no buttons.
    <div
      ref={scroller}
      tabIndex={0}
      className="scroll-thin min-h-0 flex-1 overflow-y-auto outline-none focus-visible:ring-2 focus-visible:ring-ring/50 focus-visible:ring-inset"
    >
      <div role="grid" aria-label={label} aria-rowcount={conversations.length}>
        <ContextMenu open={menuOpen} onOpenChange={onMenuOpenChange}>
          <ContextMenuTrigger
            render={<div role="rowgroup" className="relative w-full" style={{ height: virtualizer.getTotalSize() }} />}
          >
            {virtualizer.getVirtualItems().map((item) => {
              const c = conversations[item.index];
              return (
                <ConversationRow
                  key={item.key}
                  conversation={c}
                  index={item.index}
                  selected={c.id === current}
                  inboxLike={inboxLike}
                  actions={actions}
                  top={item.start}
                  onMenu={onMenu}
                />
              );
            })}
          </ContextMenuTrigger>
          <ContextMenuContent>
            {menuFor && <RowMenuItems conversation={menuFor} inboxLike={inboxLike} actions={actions} />}
          </ContextMenuContent>
        </ContextMenu>
      </div>
      <div ref={marker} aria-hidden className="h-px" />
      {footer}
    </div>
  );
}
