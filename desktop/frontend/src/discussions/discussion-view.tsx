"use client";

import { ArrowLeft, Lock } from "lucide-react";
import { IconButton } from "@/components/ui/icon-button";
import { useShortcuts } from "@/hooks/use-shortcuts";
import { personName } from "@/lib/discussions/people";
import { COMMENT_BOX_ID, DiscussionPanel } from "@/mail/reader/discussion-panel";
import { DiscussionMessageEntry } from "./discussion-message";
import { useDiscussion } from "./use-discussion";

export interface DiscussionViewProps {
  id: string;
  onClose: () => void;
}

// A shared thread over the inbox: its messages, then the team's comments.
export function DiscussionView({ id, onClose }: DiscussionViewProps) {
  const { discussion, setDiscussion, unfolded, fetched, error, toggle } = useDiscussion(id, onClose);

  useShortcuts({
    Escape: onClose,
    m: () => document.getElementById(COMMENT_BOX_ID)?.focus(),
  });

  const messages = discussion?.messages ?? [];
  const title = messages.at(-1)?.subject || discussion?.subject || "";
  return (
    <section aria-label="Discussion" className="flex h-full min-w-0 flex-col">
      <header className="drag flex h-[52px] shrink-0 items-center gap-2 border-b border-border px-3">
        <IconButton label="Back" hint="Esc" onClick={onClose} className="no-drag">
          <ArrowLeft />
        </IconButton>
        {discussion && (
          <span className="flex items-center gap-1.5 text-ui text-muted-text">
            <Lock aria-hidden className="size-3.5" />
            {discussion.is_owner
              ? "Your thread, shared with the people in this discussion"
              : `${personName(discussion.owner)}’s thread, shared with you`}
          </span>
        )}
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto">
        <div className="mx-auto max-w-[48rem] px-6 pt-5 pb-16">
          <h2 className="mb-3 text-title leading-tight font-semibold select-text">{title}</h2>
          {error && (
            <p role="alert" className="mb-2 text-ui text-destructive">
              {error}
            </p>
          )}
          {discussion && (
            <>
              {messages.map((m) => (
                <DiscussionMessageEntry
                  key={m.id}
                  discussionId={discussion.id}
                  message={m}
                  unfolded={unfolded.includes(m.id)}
                  full={fetched[m.id]}
                  onToggle={() => toggle(m.id)}
                />
              ))}
              <DiscussionPanel discussion={discussion} onChange={setDiscussion} onLeave={onClose} />
            </>
          )}
        </div>
      </div>
    </section>
  );
}
