"use client";

import { Star } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { LabelChip } from "@/components/label-chip";
import { InlineReply } from "@/compose/inline-reply";
import { TimePickerDialog } from "@/components/time-picker-dialog";
import { useLatest } from "@/hooks/use-latest";
import { useShortcuts } from "@/hooks/use-shortcuts";
import { useTimePresets } from "@/hooks/use-time-presets";
import type { ConversationView, ReplyMode } from "@/lib/bridge/types";
import { useCommands } from "@/lib/commands";
import { errorText } from "@/lib/errors";
import { expandedContext } from "@/lib/compose/context";
import { READER_ACTIONS, type ReaderAction, readerCommands, readerShortcuts } from "@/lib/mail/conversation-commands";
import { offersMoveToInbox } from "@/lib/mail/reader-actions";
import { counterpart, replyAllDefault } from "@/lib/mail/senders";
import { allIds } from "@/lib/mail/target-ids";
import { canStartDiscussion, isStarredThread, threadLabels } from "@/lib/mail/thread";
import { alwaysShowImagesFrom, showImagesOnce, useRemoteImages } from "@/lib/mail/remote-images";
import { latestBodyArrived } from "@/lib/mail/thread-store";
import { isInboxLike } from "@/lib/mail/view";
import { LabelsDialog } from "@/mail/deferred-dialogs";
import { useApp } from "@/state/app-context";
import type { ComposeContext, OpenThread } from "@/state/types";
import { DiscussionPanel } from "./discussion-panel";
import { MessageEntry } from "./message-entry";
import { PersonCard } from "./person-card";
import { ReaderHeader } from "./reader-header";
import { ReplyBar } from "./reply-bar";
import { useListState } from "./use-list-state";
import { useReaderActions } from "./use-reader-actions";
import { useThread } from "./use-thread";
import { useWidth } from "./use-width";

export interface ReaderProps {
  thread: OpenThread;
  // Back to the list the conversation came from.
  onClose: () => void;
  // Another conversation of the same list; the caller marks it read and makes it the thread.
  onOpen: (conversation: ConversationView) => void;
}

const CARD_MIN_REM = 56;

// Every conversation gets a reader of its own, so nothing of the previous one's state carries over.
export function Reader(props: ReaderProps) {
  return <ConversationReader key={props.thread.conversation.id} {...props} />;
}

function ConversationReader({ thread, onClose, onOpen }: ReaderProps) {
  const { conversation, list, view } = thread;
  const me = useApp((app) => app.me);
  const show = useApp((app) => app.show);
  const compose = useApp((app) => app.compose);
  const { store, state } = useThread(conversation);
  useListState(list);
  const [reply, setReply] = useState<ComposeContext | null>(null);
  const [reminding, setReminding] = useState(false);
  const presets = useTimePresets(reminding);
  const [labelling, setLabelling] = useState(false);
  const actions = useReaderActions({ thread, store, onClose, onOpen, onReply: setReply });
  const latestActions = useLatest(actions);
  const toggle = useCallback((id: string) => void store.toggle(id), [store]);
  const replyTo = useCallback((mode: ReplyMode, id: string) => latestActions.current.reply(mode, id), [latestActions]);

  const { messages, bodies, expanded } = state;
  const latest = messages.at(-1);
  const latestBody = latest ? bodies[latest.id] : undefined;
  const starred = isStarredThread(messages);
  const hasNext = list.neighbour(conversation.id, 1) !== undefined;
  const hasPrevious = list.neighbour(conversation.id, -1) !== undefined;
  const replyAll = replyAllDefault(latestBody?.message);
  const labels = threadLabels(messages);
  const person = counterpart(messages, me);

  const held = useRemoteImages((s) => s.held);
  const heldImages = useMemo(() => [...held].filter(([id]) => messages.some((m) => m.id === id)), [held, messages]);
  const heldImagesFrom = heldImages.length > 0 ? heldImages[0][1] : undefined;

  const run: Record<ReaderAction, () => void> = {
    back: onClose,
    next: actions.next,
    previous: actions.previous,
    done: actions.done,
    trash: actions.trash,
    remind: () => setReminding(true),
    label: () => setLabelling(true),
    toggleStar: actions.toggleStar,
    markUnread: actions.markUnread,
    moveToInbox: actions.moveToInbox,
    reply: () => actions.reply("reply"),
    replyAll: () => actions.reply("replyAll"),
    forward: () => actions.reply("forward"),
    comment: actions.focusComment,
    showImages: () => showImagesOnce(heldImages.map(([id]) => id)),
    alwaysShowImages: () => {
      if (heldImagesFrom) alwaysShowImagesFrom(heldImagesFrom).catch((err: unknown) => show(errorText(err)));
    },
  };
  // Commands keep their identity while the facts stay, and always run what the latest render offers.
  const latestRun = useLatest(run);
  const stableRun = useMemo(
    () =>
      Object.fromEntries(READER_ACTIONS.map((action) => [action, () => latestRun.current[action]()])) as Record<
        ReaderAction,
        () => void
      >,
    [latestRun],
  );
  const commands = useMemo(
    () => readerCommands(view, { starred, hasNext, hasPrevious, replyAllDefault: replyAll, heldImagesFrom }, stableRun),
    [view, starred, hasNext, hasPrevious, replyAll, heldImagesFrom, stableRun],
  );
  useShortcuts(
    readerShortcuts(view, { starred, hasNext, hasPrevious, replyAllDefault: replyAll, heldImagesFrom }, stableRun),
  );
  useCommands(commands);

  // A thread of several messages opens at its latest one, once; later arrivals do not move the reading.
  const latestEntry = useRef<HTMLDivElement>(null);
  const scrolled = useRef(false);
  const arrived = latestBodyArrived(state);
  useEffect(() => {
    if (!arrived || scrolled.current) return;
    scrolled.current = true;
    latestEntry.current?.scrollIntoView?.({ block: "start" });
  }, [arrived]);

  const root = useRef<HTMLElement>(null);
  const width = useWidth(root);
  const rem = typeof window === "undefined" ? 16 : parseFloat(getComputedStyle(document.documentElement).fontSize);
  const showCard = width >= CARD_MIN_REM * (rem || 16) && person.email !== "";

  const discussions = state.discussions;
  const offerStart = latest && canStartDiscussion(state.canDiscuss, discussions.length, latest.subject ?? "");

  return (
    <section ref={root} aria-label="Conversation" className="flex h-full min-w-0 flex-col">
      <ReaderHeader
        counterpart={person}
        starred={starred}
        offersDone={isInboxLike(view)}
        offersMoveToInbox={offersMoveToInbox(view)}
        hasNext={hasNext}
        hasPrevious={hasPrevious}
        on={{
          back: onClose,
          trash: actions.trash,
          label: () => setLabelling(true),
          remind: () => setReminding(true),
          done: actions.done,
          previous: actions.previous,
          next: actions.next,
          toggleStar: actions.toggleStar,
          markUnread: actions.markUnread,
          moveToInbox: actions.moveToInbox,
          forward: () => actions.reply("forward"),
        }}
      />
      <div className="flex min-h-0 flex-1">
        <div className="relative min-w-0 flex-1">
          <div className="h-full overflow-y-auto">
            <div className="mx-auto max-w-[48rem] px-6 pt-5 pb-28">
              <div className="mb-3 flex flex-wrap items-center gap-2">
                <h2 className="text-title leading-tight font-semibold select-text">{conversation.subject}</h2>
                {labels.map((l) => (
                  <LabelChip key={l.id} label={l} />
                ))}
                {starred && <Star aria-label="Starred" className="size-4 fill-current text-amber-500" />}
              </div>
              {state.error && (
                <p role="alert" className="mb-2 text-ui text-destructive">
                  {state.error}
                </p>
              )}
              {messages.map((m) => (
                <div key={m.id} ref={m === latest ? latestEntry : undefined} className="scroll-mt-2">
                  <MessageEntry
                    message={m}
                    mailbox={conversation.mailbox}
                    me={me}
                    expanded={expanded.includes(m.id)}
                    body={bodies[m.id]}
                    onToggle={toggle}
                    onReply={replyTo}
                  />
                </div>
              ))}
              {discussions.map((d) => (
                <DiscussionPanel
                  key={d.id}
                  discussion={d}
                  onChange={(changed) => store.replaceDiscussion(changed)}
                  onLeave={() => store.removeDiscussion(d.id)}
                />
              ))}
              {offerStart && (
                <DiscussionPanel
                  discussion={null}
                  messageId={latest.id}
                  onChange={() => void store.refreshDiscussions()}
                />
              )}
            </div>
          </div>
          <div className="pointer-events-none absolute inset-x-0 bottom-0 pb-4">
            <div className="mx-auto max-w-[48rem] px-6">
              {reply ? (
                <InlineReply
                  key={reply.key}
                  context={reply}
                  onClose={() => setReply(null)}
                  onExpand={(context) => {
                    setReply(null);
                    compose(expandedContext(context));
                  }}
                  onSent={(text) => {
                    setReply(null);
                    show(text);
                    void store.load();
                  }}
                />
              ) : (
                <ReplyBar replyAll={replyAll} onClick={() => actions.reply(replyAll ? "replyAll" : "reply")} />
              )}
            </div>
          </div>
        </div>
        {showCard && <PersonCard address={person} subject={conversation.subject} onOpen={onOpen} />}
      </div>
      <TimePickerDialog
        title="Remind me"
        open={reminding}
        onOpenChange={setReminding}
        onPick={(time) => {
          setReminding(false);
          actions.remind(time);
        }}
        presets={presets}
      />
      <LabelsDialog
        open={labelling}
        messageIds={allIds(messages)}
        labelIds={labels.map((l) => l.id)}
        onSaved={actions.labelsSaved}
        onClose={() => setLabelling(false)}
      />
    </section>
  );
}
