import type { Contact } from "@/lib/bridge/types";

export type SearchItem =
  | { kind: "query"; text: string }
  | { kind: "person"; contact: Contact; operator: string }
  | { kind: "contact"; contact: Contact }
  | { kind: "recent"; text: string };

export interface SearchItemsInput {
  text: string;
  suggestions: readonly Contact[];
  operator: string;
  topContacts: readonly Contact[];
  recent: readonly string[];
}

export function searchItems({ text, suggestions, operator, topContacts, recent }: SearchItemsInput): SearchItem[] {
  if (text) {
    return [{ kind: "query", text }, ...suggestions.map((contact) => ({ kind: "person" as const, contact, operator }))];
  }
  return [
    ...topContacts.map((contact) => ({ kind: "contact" as const, contact })),
    ...recent.map((t) => ({ kind: "recent" as const, text: t })),
  ];
}

// What picking an item searches for: a text at once, or a person completed into the typed text by the back end.
export type SearchPick = { submit: string } | { complete: { text: string; operator: string; address: string } };

export function pickSearch(item: SearchItem, text: string): SearchPick {
  switch (item.kind) {
    case "query":
    case "recent":
      return { submit: item.text };
    case "contact":
      return { submit: `from:${item.contact.email}` };
    case "person":
      return { complete: { text, operator: item.operator || "from", address: item.contact.email } };
  }
}

// -1 is the field itself; the highlight stops at the last item and moves up back to the field.
export function stepSearchHighlight(index: number, count: number, step: 1 | -1): number {
  if (count === 0) return -1;
  return Math.min(count - 1, Math.max(-1, index + step));
}

export function itemLabel(item: SearchItem): string {
  if (item.kind === "query" || item.kind === "recent") return item.text;
  return item.contact.name || item.contact.email;
}
