"use client";

import { Lock } from "lucide-react";
import { useState } from "react";
import { PersonAvatar } from "@/components/person-avatar";
import { Button } from "@/components/ui/button";
import type { Discussion, DiscussionComment } from "@/lib/bridge/types";
import { personName, panelHeader } from "@/lib/discussions/people";
import { formatListDate } from "@/lib/format";
import { CommentBox } from "@/discussions/comment-box";
import { CommentText } from "@/discussions/comment-text";
import { useCommentActions } from "@/discussions/use-comment-actions";
import { useApp } from "@/state/app-context";

export const COMMENT_BOX_ID = "team-comment-box";

export interface DiscussionPanelProps {
  // None: the panel starts one on the message.
  discussion: Discussion | null;
  messageId?: string;
  onChange: (discussion: Discussion) => void;
  onLeave?: () => void;
}

export function DiscussionPanel({ discussion, messageId, onChange, onLeave }: DiscussionPanelProps) {
  const userId = useApp((app) => app.user?.id ?? "");
  const show = useApp((app) => app.show);
  const { pending, error, ...act } = useCommentActions(discussion, messageId, onChange);
  const [editing, setEditing] = useState<string | null>(null);
  const members = discussion?.members ?? [];

  const leave = async () => {
    if (await act.leave(userId)) {
      show("Left the discussion");
      onLeave?.();
    }
  };

  const remove = (c: DiscussionComment) => void act.remove(c.id);

  const save = async (c: DiscussionComment, text: string, mentions: string[]) => {
    const done = await act.edit(c.id, text, mentions);
    if (done) setEditing(null);
    return done;
  };

  const post = act.post;

  return (
    <section aria-label="Team comments" className="mt-4 rounded-lg border border-dashed border-border bg-muted/60 p-3">
      <header className="mb-2 flex items-center gap-2 text-meta text-muted-text">
        <Lock aria-hidden className="size-3.5 shrink-0" />
        <span className="min-w-0 flex-1">{panelHeader(discussion, userId)}</span>
        {discussion && !discussion.is_owner && (
          <Button size="sm" variant="quiet" disabled={pending} onClick={() => void leave()}>
            Leave
          </Button>
        )}
      </header>
      {discussion && (discussion.comments ?? []).length > 0 && (
        <ul className="mb-2 space-y-3">
          {(discussion.comments ?? []).map((c) =>
            editing === c.id ? (
              <li key={c.id}>
                <CommentBox
                  initialText={c.body}
                  initialMentions={members.filter((m) => (c.mentions ?? []).includes(m.id))}
                  pending={pending}
                  submitLabel="Save"
                  placeholder="Edit your comment"
                  onSubmit={(text, mentions) => save(c, text, mentions)}
                  onCancel={() => setEditing(null)}
                />
              </li>
            ) : (
              <li key={c.id} className="flex gap-2">
                <PersonAvatar name={c.author?.display_name} address={c.author?.email ?? ""} size={26} />
                <div className="min-w-0 flex-1">
                  <div className="flex items-baseline gap-2 text-meta">
                    <span className="font-medium">{personName(c.author)}</span>
                    <span className="text-muted-text">
                      {formatListDate(c.created_at)}
                      {c.edited_at ? " · edited" : ""}
                    </span>
                    {c.author?.id === userId && editing === null && (
                      <span className="ml-auto flex gap-1">
                        <Button size="sm" variant="quiet" disabled={pending} onClick={() => setEditing(c.id)}>
                          Edit
                        </Button>
                        <Button size="sm" variant="quiet" disabled={pending} onClick={() => remove(c)}>
                          Delete
                        </Button>
                      </span>
                    )}
                  </div>
                  <CommentText comment={c} members={members} />
                </div>
              </li>
            ),
          )}
        </ul>
      )}
      {editing === null && (
        <CommentBox
          id={COMMENT_BOX_ID}
          pending={pending}
          submitLabel="Comment"
          placeholder={
            discussion ? "Reply to your team… @ to bring someone in" : "Discuss with your team… @ to mention someone"
          }
          onSubmit={post}
        />
      )}
      {error && <p className="mt-2 text-small text-destructive">{error}</p>}
    </section>
  );
}
