import { useMemo } from "react";
import type { DiscussionComment, DiscussionPerson } from "@/lib/bridge/types";
import { mentionTokens, splitMentions } from "@/lib/discussions/mentions";

export function CommentText({
  comment,
  members,
}: {
  comment: DiscussionComment;
  members: readonly DiscussionPerson[];
}) {
  const parts = useMemo(() => splitMentions(comment.body, mentionTokens(comment, members)), [comment, members]);
  return (
    <p className="text-body whitespace-pre-wrap select-text">
      {parts.map((part, i) =>
        part.mention ? (
          <span key={i} className="rounded bg-primary/10 px-0.5 font-medium text-primary">
            {part.text}
          </span>
        ) : (
          <span key={i}>{part.text}</span>
        ),
      )}
    </p>
  );
}
