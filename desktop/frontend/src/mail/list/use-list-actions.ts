import { useMemo, useState } from "react";
import type { ConversationView } from "@/lib/bridge/types";
import type { ConversationList } from "@/lib/mail/conversation-list";
import { MOVE_NOTICES, type MoveKind } from "@/lib/mail/list-view";
import { selectionAfterRemoval } from "@/lib/mail/selection";
import { formatWhen } from "@/lib/format";
import { useApp } from "@/state/app-context";

export type Dialog =
  | { kind: "remind"; conversation: ConversationView }
  | { kind: "label"; conversation: ConversationView }
  | { kind: "markAllDone"; count: number }
  | null;

export interface ListActions {
  move: (c: ConversationView, kind: MoveKind) => void;
  remindAt: (c: ConversationView, time: Date) => void;
  toggleRead: (c: ConversationView) => void;
  toggleStar: (c: ConversationView) => void;
  reload: () => void;
  markAllDone: () => void;
  dialog: Dialog;
  setDialog: (dialog: Dialog) => void;
}

// The list's actions with their notices; the selection leaves a conversation before it is taken out.
export function useListActions(
  list: ConversationList,
  setSelected: (update: (selected: string | null) => string | null) => void,
): ListActions {
  const show = useApp((app) => app.show);
  const refreshMeta = useApp((app) => app.refreshMeta);
  const [dialog, setDialog] = useState<Dialog>(null);

  const actions = useMemo(() => {
    // The rows as they stand before the removal: the update runs later, when the conversation has gone.
    const leave = (c: ConversationView) => {
      const before = list.state.conversations;
      setSelected((selected) => selectionAfterRemoval(before, selected, c.id));
    };
    const moves = { done: list.markDone, trash: list.trash, moveToInbox: list.moveToInbox };
    return {
      move: (c: ConversationView, kind: MoveKind) => {
        leave(c);
        void moves[kind].call(list, c).then((undo) => {
          if (undo) show(MOVE_NOTICES[kind], () => void undo());
        });
      },
      remindAt: (c: ConversationView, time: Date) => {
        leave(c);
        void list.remind(c, time).then((ok) => {
          if (ok) show(`Reminder set for ${formatWhen(time)}`);
        });
      },
      toggleRead: (c: ConversationView) => void list.setUnread(c, !c.is_unread),
      toggleStar: (c: ConversationView) => void list.setStarred(c, !c.is_starred),
      reload: () => {
        void list.reload();
        refreshMeta();
      },
      markAllDone: () =>
        void list.markAllDone().then((count) => {
          if (count > 0) show(`Marked ${count} done`);
        }),
    };
  }, [list, setSelected, show, refreshMeta]);

  return { ...actions, dialog, setDialog };
}
