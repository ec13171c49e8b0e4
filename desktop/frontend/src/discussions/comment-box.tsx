"use client";

import { MessageSquare } from "lucide-react";
import { type KeyboardEvent, useLayoutEffect, useRef, useState } from "react";
import { PersonAvatar } from "@/components/person-avatar";
import { Button } from "@/components/ui/button";
import type { DirectoryEntry, DiscussionPerson } from "@/lib/bridge/types";
import { COMMENT_POST_KEY, postsComment } from "@/lib/discussions/comment-keys";
import { detectMention, type MentionQuery, mentionIds, pickMention, suggestions } from "@/lib/discussions/mentions";
import { personName } from "@/lib/discussions/people";
import { currentPlatform, keyHint } from "@/lib/keys";
import { useMentionable } from "./use-directory";

type Person = DirectoryEntry | DiscussionPerson;

export interface CommentBoxProps {
  id?: string;
  initialText?: string;
  initialMentions?: Person[];
  pending: boolean;
  submitLabel: string;
  placeholder: string;
  onSubmit: (text: string, mentions: string[]) => Promise<boolean>;
  onCancel?: () => void;
}

export function CommentBox({
  id,
  initialText = "",
  initialMentions = [],
  pending,
  submitLabel,
  placeholder,
  onSubmit,
  onCancel,
}: CommentBoxProps) {
  const people = useMentionable();
  const platform = currentPlatform();
  const area = useRef<HTMLTextAreaElement>(null);
  const [text, setText] = useState(initialText);
  const [mentions, setMentions] = useState<Person[]>(initialMentions);
  const [mention, setMention] = useState<MentionQuery | null>(null);
  const [highlight, setHighlight] = useState(0);
  const caretAfter = useRef<number | null>(null);

  const offered = mention ? suggestions(people, mention.query) : [];
  const listId = `${id ?? "comment"}-people`;

  useLayoutEffect(() => {
    if (caretAfter.current === null || !area.current) return;
    area.current.setSelectionRange(caretAfter.current, caretAfter.current);
    caretAfter.current = null;
  });

  const track = (value: string, caret: number) => {
    setMention(detectMention(value, caret));
    setHighlight(0);
  };

  const pick = (person: DirectoryEntry) => {
    if (!mention || !area.current) return;
    const picked = pickMention(text, area.current.selectionStart, mention, person);
    setText(picked.text);
    setMentions((now) => (now.some((p) => p.id === person.id) ? now : [...now, person]));
    setMention(null);
    caretAfter.current = picked.caret;
    area.current.focus();
  };

  const submit = async () => {
    const body = text.trim();
    if (body === "" || pending) return;
    if (await onSubmit(body, mentionIds(body, mentions))) {
      setText("");
      setMentions([]);
    }
  };

  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (offered.length > 0) {
      const step = { ArrowDown: 1, ArrowUp: -1 }[e.key];
      if (step !== undefined) {
        setHighlight((h) => (h + step + offered.length) % offered.length);
      } else if (e.key === "Enter" || e.key === "Tab") {
        pick(offered[Math.min(highlight, offered.length - 1)]);
      } else if (e.key === "Escape") {
        setMention(null);
      } else {
        return;
      }
      e.preventDefault();
      e.stopPropagation();
      return;
    }
    if (postsComment(e, platform)) {
      e.preventDefault();
      e.stopPropagation();
      void submit();
    } else if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      if (onCancel) onCancel();
      else area.current?.blur();
    }
  };

  return (
    <div className="relative">
      <textarea
        ref={area}
        id={id}
        aria-label={placeholder}
        placeholder={placeholder}
        rows={2}
        value={text}
        disabled={pending}
        role={offered.length > 0 ? "combobox" : undefined}
        aria-expanded={offered.length > 0 ? true : undefined}
        aria-controls={offered.length > 0 ? listId : undefined}
        aria-activedescendant={offered.length > 0 ? `${listId}-${highlight}` : undefined}
        onChange={(e) => {
          setText(e.target.value);
          track(e.target.value, e.target.selectionStart);
        }}
        onSelect={(e) => track(e.currentTarget.value, e.currentTarget.selectionStart)}
        onBlur={() => setMention(null)}
        onKeyDown={onKeyDown}
        className="min-h-16 w-full resize-y rounded-md border border-input bg-background px-2.5 py-2 text-body outline-none placeholder:text-muted-text focus-visible:ring-2 focus-visible:ring-ring/50 disabled:opacity-60"
      />
      {offered.length > 0 && (
        <ul
          id={listId}
          role="listbox"
          aria-label="People to mention"
          className="absolute inset-x-0 top-full z-20 mt-1 rounded-md border border-border bg-popover p-1 shadow-md"
        >
          {offered.map((p, i) => (
            <li
              key={p.id}
              id={`${listId}-${i}`}
              role="option"
              aria-selected={i === highlight}
              onMouseDown={(e) => e.preventDefault()}
              onClick={() => pick(p)}
              className="flex cursor-default items-center gap-2 rounded px-2 py-1 text-ui aria-selected:bg-accent"
            >
              <PersonAvatar name={p.display_name} address={p.email} size={22} />
              <span className="font-medium">{personName(p)}</span>
              {p.display_name && <span className="text-muted-text">{p.email}</span>}
            </li>
          ))}
        </ul>
      )}
      <div className="mt-1.5 flex items-center justify-end gap-2">
        <span className="mr-auto text-caption text-muted-text">{keyHint(COMMENT_POST_KEY[platform])} to send</span>
        {onCancel && (
          <Button size="sm" variant="quiet" onClick={onCancel}>
            Cancel
          </Button>
        )}
        <Button size="sm" onClick={() => void submit()} disabled={pending || text.trim() === ""}>
          <MessageSquare aria-hidden className="size-3.5" />
          {submitLabel}
        </Button>
      </div>
    </div>
  );
}
