import type { DirectoryEntry, DiscussionComment, DiscussionPerson } from "@/lib/bridge/types";
import { personName } from "./people";

export interface MentionQuery {
  // Where the "@" stands.
  start: number;
  query: string;
}

const MENTION_BEFORE_CARET = /(^|\s)@([^\s@]{0,40})$/u;

// An "@" inside a word (an address being typed) starts nothing.
export function detectMention(text: string, caret: number): MentionQuery | null {
  const before = text.slice(0, caret);
  const m = MENTION_BEFORE_CARET.exec(before);
  if (!m) return null;
  return { start: caret - m[2].length - 1, query: m[2].toLowerCase() };
}

export const SUGGESTION_LIMIT = 6;

export function suggestions(people: readonly DirectoryEntry[], query: string): DirectoryEntry[] {
  const q = query.toLowerCase();
  const hits =
    q === ""
      ? people
      : people.filter((p) => personName(p).toLowerCase().includes(q) || p.email.toLowerCase().includes(q));
  return hits.slice(0, SUGGESTION_LIMIT);
}

export interface Picked {
  text: string;
  caret: number;
}

export function pickMention(
  text: string,
  caret: number,
  mention: MentionQuery,
  person: DirectoryEntry | DiscussionPerson,
): Picked {
  const inserted = `@${personName(person)} `;
  return { text: text.slice(0, mention.start) + inserted + text.slice(caret), caret: mention.start + inserted.length };
}

// A person picked and then typed away is no longer mentioned.
export function mentionIds(text: string, people: readonly (DirectoryEntry | DiscussionPerson)[]): string[] {
  return people.filter((p) => text.includes(`@${personName(p)}`)).map((p) => p.id);
}

export function mentionTokens(comment: DiscussionComment, members: readonly DiscussionPerson[]): string[] {
  const ids = new Set(comment.mentions ?? []);
  const tokens = members.filter((m) => ids.has(m.id)).map((m) => `@${personName(m)}`);
  return [...new Set(tokens)].sort((a, b) => b.length - a.length);
}

export interface TextPart {
  text: string;
  mention: boolean;
}

// Longer tokens are tried first so "@Ann Lee" is not cut short by "@Ann".
export function splitMentions(body: string, tokens: readonly string[]): TextPart[] {
  const parts: TextPart[] = [];
  let plain = "";
  let i = 0;
  outer: while (i < body.length) {
    for (const token of tokens) {
      if (token !== "" && body.startsWith(token, i)) {
        if (plain !== "") parts.push({ text: plain, mention: false });
        plain = "";
        parts.push({ text: token, mention: true });
        i += token.length;
        continue outer;
      }
    }
    plain += body[i];
    i++;
  }
  if (plain !== "") parts.push({ text: plain, mention: false });
  return parts;
}
