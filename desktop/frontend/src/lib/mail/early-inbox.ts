import { api } from "@/lib/bridge/api";
import { type FirstPage, PAGE_SIZE } from "./conversation-list";

// The inbox's first page, asked for along with the first state: otherwise it waits for the main layout's
// chunk and first render, which take longer than the page does.
let early: { accountId: string; answer: Promise<FirstPage | null> } | null = null;

export function prefetchInbox(accountId: string) {
  const answer = (async () => {
    const page = await api.List({ kind: "inbox" }, 0, PAGE_SIZE);
    performance.mark("zem:inbox-listed");
    const conversations = (await api.Group(page.rows ?? [])) ?? [];
    performance.mark("zem:inbox-grouped");
    return { page, conversations };
  })();
  // A failed prefetch only means the list asks again itself.
  early = { accountId, answer: answer.catch(() => null) };
}

// Once only: a list made later must not start from an old page.
export function takeEarlyInbox(accountId: string | undefined): Promise<FirstPage | null> | null {
  const taken = early;
  early = null;
  return taken && taken.accountId === accountId ? taken.answer : null;
}
