import { useEffect, useState } from "react";
import { ConversationList } from "@/lib/mail/conversation-list";
import { MAIL_MIN_QUERY, MAIL_RESULTS, type MailResults } from "@/lib/palette/items";

const DELAY_MS = 250;

// The first conversations found for the query once typing pauses; an answer for an older query is dropped.
export function useMailResults(query: string): MailResults | null {
  const [results, setResults] = useState<MailResults | null>(null);

  useEffect(() => {
    if (query.length < MAIL_MIN_QUERY) return;
    let current = true;
    const timer = window.setTimeout(async () => {
      const list = new ConversationList({ kind: "search", query });
      await list.reload();
      if (!current) return;
      // A failed search leaves the commands alone and shows no mail.
      const conversations = list.state.error ? [] : list.state.conversations.slice(0, MAIL_RESULTS);
      setResults({ query, list, conversations });
    }, DELAY_MS);
    return () => {
      current = false;
      window.clearTimeout(timer);
    };
  }, [query]);

  return results;
}
