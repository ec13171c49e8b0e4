"use client";

import { ArrowLeft, Lock } from "lucide-react";
import { useEffect, useState } from "react";
import { IconButton } from "@/components/ui/icon-button";
import { useLatest } from "@/hooks/use-latest";
import { useShortcuts } from "@/hooks/use-shortcuts";
import { api } from "@/lib/bridge/api";
import type { Discussion, Message } from "@/lib/bridge/types";
import { errorText } from "@/lib/errors";
import { personName } from "@/lib/discussions/people";
import { COMMENT_BOX_ID, DiscussionPanel } from "@/mail/reader/discussion-panel";
import { useApp } from "@/shell/app-context";
import { DiscussionMessageEntry } from "./discussion-message";

export interface DiscussionViewProps {
  id: string;
  onClose: () => void;
}

// A shared thread over the inbox: its messages, then the team's comments.
export function DiscussionView({ id, onClose }: DiscussionViewProps) {
  const discussionCount = useApp((app) => app.discussionCount);
  const show = useApp((app) => app.show);
  const [discussion, setDiscussion] = useState<Discussion | null>(null);
  const [unfolded, setUnfolded] = useState<string[]>([]);
  const [fetched, setFetched] = useState<Record<string, Message>>({});
  const [error, setError] = useState("");

  const fetching = useState(() => new Set<string>())[0];
  const unfold = async (messageId: string) => {
    setUnfolded((now) => (now.includes(messageId) ? now : [...now, messageId]));
    if (fetching.has(messageId)) return;
    fetching.add(messageId);
    try {
      const full = await api.DiscussionMessage(id, messageId);
      setFetched((now) => ({ ...now, [messageId]: full }));
    } catch (err) {
      fetching.delete(messageId);
      setError(errorText(err));
    }
  };

  const on = useLatest({ unfold, show, onClose });
  // A change to any discussion may be a change to this one.
  useEffect(() => {
    let live = true;
    api.Discussion(id).then(
      (d) => {
        if (!live) return;
        setDiscussion(d);
        const latest = d.messages?.at(-1);
        if (latest) void on.current.unfold(latest.id);
      },
      (err) => {
        if (!live) return;
        on.current.show(errorText(err));
        on.current.onClose();
      },
    );
    return () => {
      live = false;
    };
  }, [id, discussionCount, on]);

  const toggle = (messageId: string) => {
    if (unfolded.includes(messageId)) setUnfolded((now) => now.filter((m) => m !== messageId));
    else void unfold(messageId);
  };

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
          <span className="flex items-center gap-1.5 text-[13px] text-muted-text">
            <Lock aria-hidden className="size-3.5" />
            {discussion.is_owner
              ? "Your thread, shared with the people in this discussion"
              : `${personName(discussion.owner)}’s thread, shared with you`}
          </span>
        )}
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto">
        <div className="mx-auto max-w-[48rem] px-6 pt-5 pb-16">
          <h2 className="mb-3 text-[22px] leading-tight font-semibold select-text">{title}</h2>
          {error && (
            <p role="alert" className="mb-2 text-[13px] text-destructive">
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
