"use client";

import type { ReactNode } from "react";
import { useCallback } from "react";
import { deferred } from "@/components/deferred";
import { discussionsBanner, showDiscussion } from "@/discussions/slots";
import type { ConversationView } from "@/lib/bridge/types";
import { showsTabStrip } from "@/lib/mail/list-view";
import { type ListedView, viewKey } from "@/lib/mail/view";
import { useApp } from "@/state/app-context";
import type { OpenThread } from "@/state/types";
import { ListView } from "./list/list-view";
import { useConversationList } from "./list/use-conversation-list";
import { MailHeader } from "./mail-header";
import { RemindersList } from "./pending/reminders-list";
import { ScheduledList } from "./pending/scheduled-list";

// Drawn only once a conversation is opened.
const Reader = deferred(() => import("@/mail/reader/reader").then((m) => m.Reader));

export interface MailTabProps {
  // Shown above the inbox's rows.
  inboxBanner?: ReactNode;
  // The open discussion, laid over the inbox while no thread is open.
  discussion?: (id: string) => ReactNode;
}

export function MailTab(props: MailTabProps) {
  const view = useApp((app) => app.mailView);
  if (view.kind === "reminders") return <RemindersList />;
  if (view.kind === "scheduled") return <ScheduledList />;
  return <ListedMail view={view} inboxBanner={discussionsBanner} discussion={showDiscussion} {...props} />;
}

function ListedMail({ view, inboxBanner, discussion }: MailTabProps & { view: ListedView }) {
  const accountId = useApp((app) => app.state?.current?.id);
  const splits = useApp((app) => app.splits);
  const mailThread = useApp((app) => app.mailThread);
  const fromNotification = useApp((app) => app.openingFromNotification);
  const setMailThread = useApp((app) => app.setMailThread);
  const openDiscussion = useApp((app) => app.openDiscussion);
  const list = useConversationList(view, accountId);

  // A thread opened from another list (the palette, a search) is not this list's to show.
  let thread: OpenThread | null = null;
  if (mailThread?.list === list) thread = mailThread;
  else if (view.kind === "inbox" && fromNotification) thread = { conversation: fromNotification, list, view };

  const open = useCallback(
    (conversation: ConversationView) => {
      list.markReadLocally(conversation);
      setMailThread({ conversation, list, view });
    },
    [list, view, setMailThread],
  );
  const close = useCallback(() => setMailThread(null), [setMailThread]);
  const over =
    thread === null && view.kind === "inbox" && openDiscussion !== null && discussion
      ? discussion(openDiscussion)
      : null;
  const covered = thread !== null || over !== null;

  return (
    <div className="relative h-full">
      {/* Kept mounted under the reader so its rows, paging and scroll position survive the visit. */}
      <div className={covered ? "invisible absolute inset-0" : "absolute inset-0"} inert={covered}>
        <ListView
          key={`${viewKey(view)} ${accountId}`}
          list={list}
          view={view}
          header={<MailHeader view={view} tabs={showsTabStrip(view, splits)} />}
          banner={view.kind === "inbox" ? inboxBanner : undefined}
          onOpen={open}
          active={!covered}
          openedId={thread?.conversation.id}
        />
      </div>
      {thread && (
        <div className="absolute inset-0 bg-background">
          <Reader thread={thread} onClose={close} onOpen={open} />
        </div>
      )}
      {over && <div className="absolute inset-0 bg-background">{over}</div>}
    </div>
  );
}
