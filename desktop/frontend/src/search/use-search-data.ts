import { useCallback, useEffect, useState } from "react";
import { api } from "@/lib/bridge/api";
import type { Contact } from "@/lib/bridge/types";

const TOP_CONTACTS = 5;
const SUGGESTIONS = 6;
const SUGGEST_DELAY_MS = 120;

export interface SearchData {
  recent: string[];
  // Each updates `recent` with the service's answer; a failure leaves it as it was.
  recordSearch: (query: string) => void;
  removeSearch: (query: string) => void;
  topContacts: Contact[];
  chips: string[];
}

// The search text with a picked address completing the operator being typed, or with a chip added.
export const completeSearch = (text: string, operator: string, address: string) =>
  api.CompleteSearch(text, operator, address);
export const appendSearchChip = (chip: string, text: string) => api.AppendSearchChip(chip, text);

// What the tab shows before anything is typed; a failing call leaves its part empty.
export function useSearchData(requestQuery: string | undefined): SearchData {
  const [recent, setRecent] = useState<string[]>([]);
  const [topContacts, setTopContacts] = useState<Contact[]>([]);
  const [chips, setChips] = useState<string[]>([]);

  useEffect(() => {
    let current = true;
    const keep =
      <T>(set: (value: T) => void) =>
      (value: T) => {
        if (current) set(value ?? ([] as T));
      };
    const ignore = () => undefined;
    const recorded = requestQuery !== undefined ? api.RecordSearch(requestQuery) : api.RecentSearches();
    recorded.then(keep(setRecent), ignore);
    api.Contacts("", TOP_CONTACTS).then(keep(setTopContacts), ignore);
    api.SearchChips().then(keep(setChips), ignore);
    return () => {
      current = false;
    };
  }, [requestQuery]);

  const recordSearch = useCallback((query: string) => {
    api.RecordSearch(query).then(
      (list) => setRecent(list ?? []),
      () => undefined,
    );
  }, []);
  const removeSearch = useCallback((query: string) => {
    api.RemoveSearch(query).then(
      (list) => setRecent(list ?? []),
      () => undefined,
    );
  }, []);

  return { recent, recordSearch, removeSearch, topContacts, chips };
}

export interface Suggestions {
  // The text they were found for.
  text: string;
  people: Contact[];
  operator: string;
}

// People for the person the text is typing; answers for an older text are dropped.
export function useSuggestions(text: string, enabled: boolean): Suggestions | null {
  const [suggestions, setSuggestions] = useState<Suggestions | null>(null);

  useEffect(() => {
    if (!enabled) return;
    let current = true;
    const timer = window.setTimeout(async () => {
      let found: Suggestions = { text, people: [], operator: "" };
      try {
        const partial = await api.PartialSearch(text);
        if (partial.term) {
          const people = (await api.Contacts(partial.term, SUGGESTIONS)) ?? [];
          found = { text, people, operator: partial.person_operator };
        }
      } catch {
        // No suggestions then; the typed text still searches.
      }
      if (current) setSuggestions(found);
    }, SUGGEST_DELAY_MS);
    return () => {
      current = false;
      window.clearTimeout(timer);
    };
  }, [text, enabled]);

  return suggestions;
}
