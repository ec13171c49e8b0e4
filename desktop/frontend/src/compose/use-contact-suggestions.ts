import { useEffect, useRef, useState } from "react";
import { useLatest } from "@/hooks/use-latest";
import { api } from "@/lib/bridge/api";
import type { Address, Contact } from "@/lib/bridge/types";
import { freshSuggestions } from "@/lib/compose/recipients";

export const SUGGEST_DELAY_MS = 150;
const SUGGESTION_LIMIT = 6;
const NONE: Contact[] = [];

// Contacts for the address being typed, asked for once typing pauses, leaving out those already chosen. An
// answer that further typing made outdated is dropped, and a failure shows none; `onAnswer` hears of each
// answer that is shown.
export function useContactSuggestions(query: string, chosen: Address[], onAnswer: () => void) {
  const [answer, setAnswer] = useState<Contact[]>(NONE);
  const asked = useRef(0);
  const latest = useLatest(onAnswer);

  useEffect(() => {
    const seq = ++asked.current;
    if (query === "") return;
    const timer = window.setTimeout(() => {
      api.Contacts(query, SUGGESTION_LIMIT).then(
        (contacts) => {
          // Typing on while the call ran makes this answer outdated.
          if (seq !== asked.current) return;
          setAnswer(freshSuggestions(contacts, chosen));
          latest.current();
        },
        () => seq === asked.current && setAnswer(NONE),
      );
    }, SUGGEST_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [query, chosen, latest]);

  return { suggestions: query === "" ? NONE : answer, clear: () => setAnswer(NONE) };
}
