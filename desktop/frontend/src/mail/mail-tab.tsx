"use client";

import type { ReactNode } from "react";
import { useCallback } from "react";
import type { ConversationView } from "@/lib/bridge/types";
import { showsTabStrip } from "@/lib/mail/list-view";
import { type ListedView, viewKey } from "@/lib/mail/view";
import { Reader } from "@/mail/reader/reader";
import { useApp } from "@/shell/app-context";
import type { OpenThread } from "@/shell/types";
import { ListView } from "./list/list-view";
import { useConversationList } from "./list/use-conversation-list";
import { MailHeader } from "./mail-header";
import { RemindersList } from "./pending/reminders-list";
import { ScheduledList } from "./pending/scheduled-list";

export interface MailTabProps {
  // Shown above the inbox's rows.
  inboxBanner?: ReactNode;
}

export function MailTab({ inboxBanner }: MailTabProps) {
  const view = useApp((app) => app.mailView);
  if (view.kind === "reminders") return <RemindersList />;
  if (view.kind === "scheduled") return <ScheduledList />;
  return <ListedMail view={view} inboxBanner={inboxBanner} />;
}

function ListedMail({ view, inboxBanner }: { view: ListedView; inboxBanner?: ReactNode }) {
  const accountId = useApp((app) => app.state?.current?.id);
  const splits = useApp((app) => app.splits);
  const mailThread = useApp((app) => app.mailThread);
  const fromNotification = useApp((app) => app.openingFromNotification);
  const setMailThread = useApp((app) => app.setMailThread);
  const list = useConversationList(view, accountId);

  // A thread opened from another list (the palette, a search) is not this list's to show.
  let thread: OpenThread | null = null;
  if (mailThread?.list === list) thread = mailThread;
  else if (view.kind === "inbox" && fromNotification) thread = { conversation: fromNotification, list, source: view };

  const open = useCallback(
    (conversation: ConversationView) => {
      list.markReadLocally(conversation);
      setMailThread({ conversation, list, source: view });
    },
    [list, view, setMailThread],
  );
  const close = useCallback(() => setMailThread(null), [setMailThread]);

  return (
    <div className="relative h-full">
      {/* Kept mounted under the reader so its rows, paging and scroll position survive the visit. */}
      <div className={thread ? "invisible absolute inset-0" : "absolute inset-0"} inert={thread !== null}>
        <ListView
          key={`${viewKey(view)} ${accountId}`}
          list={list}
          view={view}
          header={<MailHeader view={view} tabs={showsTabStrip(view, splits)} />}
          banner={view.kind === "inbox" ? inboxBanner : undefined}
          onOpen={open}
          active={thread === null}
          openedId={thread?.conversation.id}
        />
      </div>
      {thread && (
        <div className="absolute inset-0 bg-background">
          <Reader thread={thread} onClose={close} onOpen={open} />
        </div>
      )}
    </div>
  );
}
