"use client";

import { FileText } from "lucide-react";
import { PersonAvatar } from "@/components/person-avatar";
import { Spinner } from "@/components/ui/spinner";
import { readAddress } from "@/lib/address";
import { openDiscussionAttachment, saveDiscussionAttachment } from "@/lib/bridge/files";
import type { Attachment, DiscussionMessage, Message } from "@/lib/bridge/types";
import { formatFullDate, formatListDate, formatSize } from "@/lib/format";
import { BodyView } from "@/mail/reader/body-view";
import { useApp } from "@/state/app-context";

export interface DiscussionMessageEntryProps {
  discussionId: string;
  message: DiscussionMessage;
  unfolded: boolean;
  // Present once fetched.
  full?: Message;
  onToggle: () => void;
}

export function DiscussionMessageEntry({
  discussionId,
  message,
  unfolded,
  full,
  onToggle,
}: DiscussionMessageEntryProps) {
  const sender = readAddress(message.from ?? "");
  const who = sender.name || sender.email || "Someone";
  return (
    <article aria-label={`Message from ${who}`} className="border-b border-border py-3 last:border-b-0">
      <button
        type="button"
        onClick={onToggle}
        aria-expanded={unfolded}
        className="flex w-full min-w-0 items-center gap-2.5 rounded-md text-left outline-none focus-visible:ring-2 focus-visible:ring-ring/50"
      >
        <PersonAvatar address={sender.email} name={sender.name} size={28} />
        <span className="shrink-0 text-body font-semibold">{who}</span>
        <span className="min-w-0 flex-1 truncate text-ui text-muted-text">
          {!unfolded && message.snippet ? ` — ${message.snippet}` : ""}
        </span>
        {message.date && (
          <span className="shrink-0 text-small text-muted-text tabular-nums">
            {unfolded ? formatFullDate(message.date) : formatListDate(message.date)}
          </span>
        )}
      </button>
      {unfolded && (
        <div className="mt-3 pl-[38px]">
          {full ? (
            <>
              <p className="mb-2 text-meta text-muted-text">
                to {full.to ?? ""}
                {full.cc ? `, cc ${full.cc}` : ""}
              </p>
              <BodyView body={{ message: full }} />
              {(full.attachments ?? []).length > 0 && (
                <ul className="mt-3 space-y-1">
                  {(full.attachments ?? []).map((a) => (
                    <AttachmentLine key={a.index} discussionId={discussionId} messageId={message.id} attachment={a} />
                  ))}
                </ul>
              )}
            </>
          ) : (
            <Spinner />
          )}
        </div>
      )}
    </article>
  );
}

function AttachmentLine({
  discussionId,
  messageId,
  attachment,
}: {
  discussionId: string;
  messageId: string;
  attachment: Attachment;
}) {
  const guarded = useApp((app) => app.guarded);
  const show = useApp((app) => app.show);
  const { index, filename } = attachment;
  const save = async () => {
    const path = await guarded(() => saveDiscussionAttachment(discussionId, messageId, index, filename));
    if (path) show(`Saved ${filename}`);
  };
  return (
    <li className="flex items-center gap-2 text-ui">
      <FileText aria-hidden className="size-4 shrink-0 text-muted-text" />
      <button
        type="button"
        onClick={() => void guarded(() => openDiscussionAttachment(discussionId, messageId, index, filename))}
        className="truncate font-medium hover:underline"
      >
        {filename}
      </button>
      <button
        type="button"
        aria-label={`Save ${filename}`}
        onClick={() => void save()}
        className="text-muted-text hover:underline"
      >
        {formatSize(attachment.size)}
      </button>
    </li>
  );
}
