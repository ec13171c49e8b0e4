"use client";

import { CheckCheck, CircleCheck, Inbox, type LucideIcon, Search, TriangleAlert } from "lucide-react";
import { type ReactNode, useCallback, useMemo, useState } from "react";
import { EmptyState } from "@/components/empty-state";
import { LoadingRows } from "@/components/loading-rows";
import { IconButton } from "@/components/ui/icon-button";
import { useShortcuts } from "@/hooks/use-shortcuts";
import { useTimePresets } from "@/hooks/use-time-presets";
import type { ConversationView } from "@/lib/bridge/types";
import { useCommands } from "@/lib/commands";
import type { ConversationList } from "@/lib/mail/conversation-list";
import { type ListAction, listCommands, listShortcuts } from "@/lib/mail/conversation-commands";
import { emptyState, type EmptyState as Empty } from "@/lib/mail/list-view";
import { currentConversation, stepSelection } from "@/lib/mail/selection";
import { isInboxLike, type ListedView } from "@/lib/mail/view";
import { LabelsDialog, MarkAllDoneDialog, TimePickerDialog } from "../deferred-dialogs";
import type { RowActions } from "./conversation-row";
import { LoadFailed } from "./load-failed";
import { useListActions } from "./use-list-actions";
import { useListLoading, useListState } from "./use-conversation-list";
import { VirtualRows } from "./virtual-rows";

const EMPTY_ICONS: Record<Empty["icon"], LucideIcon> = { search: Search, inbox: Inbox, check: CircleCheck };

export interface ListViewProps {
  list: ConversationList;
  view: ListedView;
  header: ReactNode;
  banner?: ReactNode;
  onOpen: (conversation: ConversationView) => void;
  // Keys and commands work only while nothing lies over the list.
  active: boolean;
  // The conversation shown over the list; the selection follows it, so closing it lands where the reader was.
  openedId?: string;
}

export function ListView({ list, view, header, banner, onOpen, active, openedId }: ListViewProps) {
  useListLoading(list);
  const state = useListState(list);
  const conversations = state.conversations;
  const [selected, setSelected] = useState<string | null>(null);
  const [followed, setFollowed] = useState(openedId);
  if (openedId !== followed) {
    setFollowed(openedId);
    if (openedId) setSelected(openedId);
  }
  const current = currentConversation(conversations, selected);
  const inboxLike = isInboxLike(view);
  const actions = useListActions(list, setSelected);
  const { dialog, setDialog } = actions;
  const reminding = dialog?.kind === "remind";
  const presets = useTimePresets(reminding);

  const open = useCallback(
    (c: ConversationView) => {
      setSelected(c.id);
      onOpen(c);
    },
    [onOpen],
  );

  const rowActions = useMemo<RowActions>(
    () => ({
      select: (c) => setSelected(c.id),
      open,
      move: (c) => actions.move(c, inboxLike ? "done" : "moveToInbox"),
      remind: (c) => setDialog({ kind: "remind", conversation: c }),
      trash: (c) => actions.move(c, "trash"),
      label: (c) => setDialog({ kind: "label", conversation: c }),
      toggleRead: actions.toggleRead,
      toggleStar: actions.toggleStar,
    }),
    // The actions' members keep their identity with the list; the dialog setter never changes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [open, inboxLike, actions.move, actions.toggleRead, actions.toggleStar],
  );

  const askMarkAllDone = () => setDialog({ kind: "markAllDone", count: conversations.length });
  const onCurrent = (run: (c: ConversationView) => void) => () => current && run(current);
  const run: Record<ListAction, () => void> = {
    next: () => setSelected(stepSelection(conversations, selected, 1)),
    previous: () => setSelected(stepSelection(conversations, selected, -1)),
    open: onCurrent(open),
    done: onCurrent((c) => actions.move(c, "done")),
    moveToInbox: onCurrent((c) => actions.move(c, "moveToInbox")),
    remind: onCurrent(rowActions.remind),
    trash: onCurrent((c) => actions.move(c, "trash")),
    label: onCurrent(rowActions.label),
    toggleRead: onCurrent(actions.toggleRead),
    toggleStar: onCurrent(actions.toggleStar),
    reload: actions.reload,
    markAllDone: askMarkAllDone,
  };
  useShortcuts(listShortcuts(view, run), active);
  useCommands(listCommands(view, current, conversations.length > 0, run), active);

  const empty = emptyState(view);
  // With nothing to show, a failed load is said alone: above an empty state it would read as an empty folder.
  const failedEmpty = state.loaded && state.failed && conversations.length === 0;
  return (
    <div className="flex h-full min-h-0 flex-col">
      <div className="drag flex h-[52px] shrink-0 items-center gap-2 px-5">
        <div className="min-w-0 flex-1">{header}</div>
        {inboxLike && (
          <IconButton label="Mark all done" disabled={conversations.length === 0} onClick={askMarkAllDone}>
            <CheckCheck />
          </IconButton>
        )}
      </div>
      {state.error && state.loaded && !failedEmpty && (
        <button
          type="button"
          onClick={() => list.dismissError()}
          className="flex w-full shrink-0 items-center gap-2 bg-now/10 px-5 py-2 text-left text-ui text-now"
        >
          <TriangleAlert aria-hidden className="size-4 shrink-0" />
          <span className="min-w-0 flex-1">{state.error}</span>
        </button>
      )}
      {banner}
      {!state.loaded ? (
        <LoadingRows />
      ) : failedEmpty ? (
        <LoadFailed text={state.error} retrying={state.loading} onRetry={() => void list.reload()} />
      ) : conversations.length === 0 ? (
        <EmptyState icon={EMPTY_ICONS[empty.icon]} title={empty.title} message={empty.text} />
      ) : (
        <VirtualRows
          label={list.view.kind === "search" ? "Conversations found" : "Conversations"}
          conversations={conversations}
          current={current?.id}
          active={active}
          inboxLike={inboxLike}
          actions={rowActions}
          loadMore={() => void list.loadMore()}
          footer={state.loading && <div className="px-5 py-3 text-center text-meta text-muted-text">Loading…</div>}
        />
      )}
      <TimePickerDialog
        title="Remind me"
        open={reminding}
        onOpenChange={(next) => !next && setDialog(null)}
        onPick={(time) => dialog?.kind === "remind" && actions.remindAt(dialog.conversation, time)}
        presets={presets}
      />
      <LabelsDialog
        open={dialog?.kind === "label"}
        messageIds={dialog?.kind === "label" ? dialog.conversation.messages.map((m) => m.id) : []}
        labelIds={dialog?.kind === "label" ? dialog.conversation.labels.map((l) => l.id) : []}
        onSaved={() => void list.reload()}
        onClose={() => setDialog(null)}
      />
      <MarkAllDoneDialog
        count={dialog?.kind === "markAllDone" ? dialog.count : null}
        onConfirm={actions.markAllDone}
        onClose={() => setDialog(null)}
      />
    </div>
  );
}
