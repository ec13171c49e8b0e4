"use client";

import { MessagesSquare } from "lucide-react";
import { useState } from "react";
import { Button } from "@/components/ui/button";
import { api } from "@/lib/bridge/api";
import type { Discussion } from "@/lib/bridge/types";
import { errorText } from "@/lib/errors";
import { formatListDate } from "@/lib/format";
import { useApp } from "@/shell/app-context";

// A discussion as the reader shows it: its subject and comments, read only.
export function DiscussionPanel({ discussion }: { discussion: Discussion }) {
  const comments = discussion.comments ?? [];
  return (
    <section
      aria-label={`Discussion: ${discussion.subject}`}
      className="mt-4 rounded-lg border border-border bg-card p-3"
    >
      <h3 className="flex items-center gap-2 text-[13px] font-semibold">
        <MessagesSquare aria-hidden className="size-4" />
        {discussion.subject}
      </h3>
      {comments.length > 0 && (
        <ul className="mt-2 space-y-2">
          {comments.map((c) => (
            <li key={c.id} className="text-[13px]">
              <span className="font-medium">{c.author?.display_name || c.author?.email || "Someone"}</span>{" "}
              <span className="text-[11.5px] text-muted-text">{formatListDate(c.created_at)}</span>
              <p className="whitespace-pre-wrap">{c.body}</p>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

export interface StartDiscussionProps {
  messageId: string;
  onStarted: () => void;
}

// The first comment on a thread starts its discussion with the team.
export function StartDiscussion({ messageId, onStarted }: StartDiscussionProps) {
  const show = useApp((app) => app.show);
  const [text, setText] = useState("");
  const [sending, setSending] = useState(false);

  const send = async () => {
    if (text.trim() === "") return;
    setSending(true);
    try {
      await api.StartDiscussion(messageId, text, []);
      setText("");
      onStarted();
    } catch (err) {
      show(errorText(err));
    } finally {
      setSending(false);
    }
  };

  return (
    <section aria-label="Comment privately with your team" className="mt-4 rounded-lg border border-border p-3">
      <textarea
        id="team-comment-box"
        aria-label="Comment privately with your team"
        placeholder="Comment privately with your team"
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) void send();
        }}
        rows={2}
        className="w-full resize-none bg-transparent text-[13.5px] outline-none placeholder:text-muted-text"
      />
      <div className="flex justify-end">
        <Button size="sm" onClick={() => void send()} disabled={sending || text.trim() === ""}>
          Comment
        </Button>
      </div>
    </section>
  );
}
