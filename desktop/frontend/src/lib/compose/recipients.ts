import { readAddress, shortName } from "@/lib/address";
import type { Address, Contact, Draft } from "@/lib/bridge/types";

const EDGE_QUERY = /^[\s,]+|[\s,]+$/g;
const EDGE_COMMIT = /^[\s,;]+|[\s,;]+$/g;

export function suggestionQuery(text: string): string {
  return text.replace(EDGE_QUERY, "");
}

const same = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

export function isChosen(chosen: readonly Address[], email: string): boolean {
  return chosen.some((a) => same(a.email, email));
}

export function addAddress(chosen: readonly Address[], address: Address): Address[] {
  return isChosen(chosen, address.email) ? [...chosen] : [...chosen, address];
}

export function removeAddress(chosen: readonly Address[], email: string): Address[] {
  return chosen.filter((a) => !same(a.email, email));
}

export function freshSuggestions(contacts: readonly Contact[] | null, chosen: readonly Address[]): Contact[] {
  return (contacts ?? []).filter((c) => !isChosen(chosen, c.email));
}

// What Enter, Tab or leaving the field adds: a typed address, else the first suggestion for a bare name.
export function committedAddress(text: string, suggestions: readonly Contact[]): Address | null {
  const t = text.replace(EDGE_COMMIT, "");
  if (t === "") return null;
  const typed = readAddress(t);
  if (typed.email.includes("@")) return typed;
  const first = suggestions[0];
  return first ? { name: first.name, email: first.email } : null;
}

// A separator, or a blank after something with an at sign, ends an address while typing.
export function finishedAddress(text: string): Address | null {
  const ends = /[,;]$/.test(text) || (/\s$/.test(text) && text.includes("@"));
  if (!ends) return null;
  const typed = readAddress(text.replace(/[\s,;]+$/, ""));
  return typed.email.includes("@") ? typed : null;
}

export function recipientsLine(draft: Pick<Draft, "to" | "cc">): string {
  const names = [...draft.to, ...draft.cc].map((a) => (a.name ? shortName(a.name) : a.email));
  if (names.length <= 2) return names.join(" & ");
  return `${names[0]}, ${names[1]} & ${names.length - 2} more`;
}
