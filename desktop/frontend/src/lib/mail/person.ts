import type { Address, MessageSummary, Person, PersonLink, PersonRecentMessage } from "@/lib/bridge/types";
import { SEEN } from "./flags";
import { sameBaseSubject } from "./subject";

export function personName(person: Person | null | undefined, address: Address): string {
  return person?.name || address.name || address.email;
}

export function personCompany(person: Person): string {
  return person.company || person.company_info?.name || "";
}

// A title that already names the company ("Head of Design at Acme") is not followed by the company again.
export function titleLine(person: Person): string {
  const title = person.title ?? "";
  const company = personCompany(person);
  const firstWord = company.trim().split(/\s+/)[0] ?? "";
  if (title.toLowerCase().includes(firstWord.toLowerCase())) return title;
  return [title, company].filter((part) => part.trim() !== "").join(" · ");
}

export function telUrl(number: string): string {
  return `tel:${number.replace(/[^0-9+]/g, "")}`;
}

const SERVICE_NAMES: Record<string, string> = {
  linkedin: "LinkedIn",
  x: "X",
  github: "GitHub",
  instagram: "Instagram",
  facebook: "Facebook",
  youtube: "YouTube",
  bluesky: "Bluesky",
};

export function linkLabel(link: PersonLink): string {
  return (
    SERVICE_NAMES[link.kind] ??
    link.url
      .replace(/^https?:\/\//, "")
      .replace(/^www\./, "")
      .replace(/\/$/, "")
  );
}

export type LinkMark = "linkedin" | "x" | "github" | "globe";

export function linkMark(kind: string): LinkMark {
  return kind === "linkedin" || kind === "x" || kind === "github" ? kind : "globe";
}

// The open conversation is already on screen, so its own messages are left out of "Recent".
export function otherRecent(recent: readonly PersonRecentMessage[] | null, subject: string): PersonRecentMessage[] {
  return (recent ?? []).filter((m) => !sameBaseSubject(m.subject, subject));
}

// A row as the list would have it, so that the service can group it into a conversation for the reader.
export function recentSummary(recent: PersonRecentMessage): MessageSummary {
  return {
    id: recent.id,
    uid: 0,
    subject: recent.subject,
    from: "",
    date: recent.date,
    flags: [SEEN],
    mailbox: recent.mailbox,
  };
}
