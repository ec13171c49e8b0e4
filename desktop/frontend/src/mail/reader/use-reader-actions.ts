"use client";

import { MAILBOX } from "@/lib/bridge/generated";
import { api } from "@/lib/bridge/api";
import type { ConversationView, ReplyMode } from "@/lib/bridge/types";
import { errorText } from "@/lib/errors";
import { FLAGGED, SEEN } from "@/lib/mail/flags";
import { readerMove } from "@/lib/mail/reader-actions";
import { isStarredThread } from "@/lib/mail/thread";
import type { ThreadStore } from "@/lib/mail/thread-store";
import { allIds, inboxIds, nonSentIds } from "@/lib/mail/target-ids";
import { formatWhen } from "@/lib/format";
import { useApp } from "@/state/app-context";
import type { ComposeContext, OpenThread } from "@/state/types";

export interface ReaderActionsOptions {
  thread: OpenThread;
  store: ThreadStore;
  onClose: () => void;
  onOpen: (conversation: ConversationView) => void;
  // The prepared reply shown at the foot of the reader.
  onReply: (context: ComposeContext) => void;
}

let replyKey = 0;

// What the reader's buttons, keys and commands do to the conversation. Each reads the store when it runs, so
// a handler kept by a key map never acts on an old state.
export function useReaderActions({ thread, store, onClose, onOpen, onReply }: ReaderActionsOptions) {
  const show = useApp((app) => app.show);
  const compose = useApp((app) => app.compose);
  const { conversation, list, view } = thread;
  const messages = () => store.state.messages;

  // The reader moves on at once; the server's answer comes as a notice.
  const leave = () => {
    const next = list.neighbour(conversation.id, 1);
    const restore = list.removeLocally(conversation);
    if (next) onOpen(next);
    else onClose();
    return restore;
  };

  const failAndReload = (err: unknown) => {
    show(errorText(err));
    void list.reload();
  };

  const moveAway = async (action: "done" | "trash") => {
    const move = readerMove(view, messages(), action);
    const restore = leave();
    try {
      await api.Move(move.ids, move.target);
    } catch (err) {
      failAndReload(err);
      return;
    }
    show(action === "done" ? "Marked done" : "Moved to Trash", () => {
      void api.Move(move.ids, move.undoMailbox).then(restore, (err) => show(errorText(err)));
    });
  };

  const remind = async (time: Date) => {
    const ids = inboxIds(messages());
    leave();
    try {
      await api.Remind(ids, time);
      show(`Reminder set for ${formatWhen(time)}`);
    } catch (err) {
      failAndReload(err);
    }
  };

  const toggleStar = async () => {
    const on = !isStarredThread(messages());
    try {
      await api.SetFlags(allIds(messages()), on ? [FLAGGED] : [], on ? [] : [FLAGGED]);
    } catch (err) {
      show(errorText(err));
      return;
    }
    store.setStarredLocally(on);
    void list.setStarred(conversation, on);
  };

  const markUnread = async () => {
    try {
      await api.SetFlags(allIds(messages()), [], [SEEN]);
    } catch (err) {
      show(errorText(err));
      return;
    }
    await list.reload();
    onClose();
  };

  const moveToInbox = async () => {
    try {
      await api.Move(nonSentIds(messages()), MAILBOX.inbox);
    } catch (err) {
      show(errorText(err));
      return;
    }
    await list.reload();
    show("Moved to Inbox");
  };

  const labelsSaved = () => {
    void store.load();
    void list.reload();
  };

  // Without a message of its own, a reply answers the latest one.
  const reply = async (mode: ReplyMode, messageId?: string) => {
    const id = messageId ?? messages().at(-1)?.id;
    if (!id) return;
    let preset: Omit<ComposeContext, "key">;
    try {
      const original = await store.fullMessage(id);
      const draft = await api.ReplyDraft(original, mode);
      preset = { draft, original, mode, threadIds: inboxIds(messages()), attachments: [] };
    } catch (err) {
      show(errorText(err));
      return;
    }
    if (mode === "forward") compose(preset);
    else onReply({ key: ++replyKey, ...preset });
  };

  const next = (step: 1 | -1) => {
    const other = list.neighbour(conversation.id, step);
    if (other) onOpen(other);
  };

  const focusComment = () => document.getElementById("team-comment-box")?.focus();

  return {
    done: () => void moveAway("done"),
    trash: () => void moveAway("trash"),
    remind: (time: Date) => void remind(time),
    toggleStar: () => void toggleStar(),
    markUnread: () => void markUnread(),
    moveToInbox: () => void moveToInbox(),
    labelsSaved,
    reply: (mode: ReplyMode, messageId?: string) => void reply(mode, messageId),
    next: () => next(1),
    previous: () => next(-1),
    focusComment,
  };
}
