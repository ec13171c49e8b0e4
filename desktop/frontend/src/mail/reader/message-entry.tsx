"use client";

import { Forward, Reply, ReplyAll } from "lucide-react";
import { memo } from "react";
import { PersonAvatar } from "@/components/person-avatar";
import { IconButton } from "@/components/ui/icon-button";
import { Spinner } from "@/components/ui/spinner";
import { Tooltip } from "@/components/ui/tooltip";
import { readAddress } from "@/lib/address";
import type { MessageSummary, ReplyMode } from "@/lib/bridge/types";
import { formatFullDate, formatListDate } from "@/lib/format";
import { recipientsLine, senderLabel } from "@/lib/mail/senders";
import type { MessageBody } from "@/lib/mail/thread-store";
import { AttachmentCard } from "./attachment-card";
import { BodyView } from "./body-view";

export interface MessageEntryProps {
  message: MessageSummary;
  // The conversation's mailbox, for messages that do not name their own.
  mailbox: string;
  me: string;
  expanded: boolean;
  body?: MessageBody;
  onToggle: (id: string) => void;
  onReply: (mode: ReplyMode, id: string) => void;
}

// Memoised with callbacks that take the message's id, so a body arriving renders only its own message.
export const MessageEntry = memo(function MessageEntry({
  message,
  mailbox,
  me,
  expanded,
  body,
  onToggle,
  onReply,
}: MessageEntryProps) {
  const sender = readAddress(message.from ?? "");
  const who = senderLabel(message.from ?? "", me);
  const attachments = body?.message.attachments ?? [];
  const ownMailbox = message.mailbox || mailbox;

  return (
    <article aria-label={`Message from ${who}`} className="border-b border-border py-3 last:border-b-0">
      <div className="flex items-center gap-2">
        <Tooltip content={expanded ? "Fold" : "Open"}>
          <button
            type="button"
            onClick={() => onToggle(message.id)}
            aria-expanded={expanded}
            className="flex min-w-0 flex-1 items-center gap-2.5 rounded-md text-left outline-none focus-visible:ring-2 focus-visible:ring-ring/50"
          >
            <PersonAvatar address={sender.email} name={sender.name} size={28} />
            <span className="shrink-0 text-body font-semibold">{who}</span>
            <span className="min-w-0 truncate text-ui text-muted-text">
              {expanded ? (body ? recipientsLine(body.message, me) : "") : message.snippet}
            </span>
          </button>
        </Tooltip>
        {expanded && (
          <span className="flex shrink-0 items-center">
            <IconButton label="Reply" onClick={() => onReply("reply", message.id)}>
              <Reply />
            </IconButton>
            <IconButton label="Reply all" onClick={() => onReply("replyAll", message.id)}>
              <ReplyAll />
            </IconButton>
            <IconButton label="Forward" onClick={() => onReply("forward", message.id)}>
              <Forward />
            </IconButton>
          </span>
        )}
        {message.date && (
          <Tooltip content={formatFullDate(message.date)}>
            <span className="shrink-0 text-small text-muted-text tabular-nums">{formatListDate(message.date)}</span>
          </Tooltip>
        )}
      </div>
      {expanded && (
        <div className="mt-3 pl-[38px]">
          {body ? (
            <>
              <BodyView body={body} />
              {attachments.length > 0 && (
                <div className="mt-3 flex flex-wrap gap-2">
                  {attachments.map((a) => (
                    <AttachmentCard key={a.index} mailbox={ownMailbox} messageId={message.id} attachment={a} />
                  ))}
                </div>
              )}
            </>
          ) : (
            <Spinner />
          )}
        </div>
      )}
    </article>
  );
});
