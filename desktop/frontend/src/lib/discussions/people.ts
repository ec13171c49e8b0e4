import type { DirectoryEntry, Discussion, DiscussionPerson } from "@/lib/bridge/types";

type Named = Pick<DiscussionPerson, "email" | "display_name">;

export function personName(person: Named | null | undefined): string {
  if (!person) return "Someone";
  return person.display_name?.trim() || person.email || "Someone";
}

// Everyone but the user; the user is known by id, since an address may be written differently.
export function otherMembers(discussion: Discussion, userId: string): DiscussionPerson[] {
  return (discussion.members ?? []).filter((m) => m.id !== userId);
}

export function panelHeader(discussion: Discussion | null, userId: string): string {
  if (!discussion) return "Comment privately · only the people you @mention will see it";
  const others = otherMembers(discussion, userId).map(personName);
  const who = others.length === 0 ? "you" : `you and ${others.join(", ")}`;
  return `Team comments · only visible to ${who}`;
}

// The people a comment can bring in: the directory, less the user.
export function mentionable(directory: readonly DirectoryEntry[], userId: string): DirectoryEntry[] {
  return directory.filter((entry) => entry.id !== userId);
}
