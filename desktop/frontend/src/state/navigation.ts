import type { ConversationView } from "@/lib/bridge/types";
import type { Setter } from "./slice";
import { INBOX_VIEW, type MailView, type OpenThread, type SearchOptions, type SearchRequest, type Tab } from "./types";

// Where the user is: the tab, the mail view and what lies open over it, and the search asked for.
export interface NavigationMembers {
  tab: Tab;
  setTab: (tab: Tab) => void;
  mailView: MailView;
  setMailView: (view: MailView) => void;
  mailThread: OpenThread | null;
  setMailThread: (thread: OpenThread | null) => void;
  openingFromNotification: ConversationView | null;
  searchThread: OpenThread | null;
  setSearchThread: (thread: OpenThread | null) => void;
  searchRequest: SearchRequest | null;
  searchFor: (query: string, options?: SearchOptions) => void;
  searchFocus: number;
  focusSearch: () => void;
  openDiscussion: string | null;
  setOpenDiscussion: (id: string | null) => void;
}

export interface NavigationReactions {
  openFromNotification: (conversation: ConversationView) => void;
  openDiscussionFromNotification: (id: string) => void;
}

// A new account clears what belonged to the old one; the tab and the open discussion stay.
export const NAVIGATION_FOR_NEW_ACCOUNT = {
  mailView: INBOX_VIEW,
  mailThread: null,
  openingFromNotification: null,
  searchThread: null,
  searchRequest: null,
} satisfies Partial<NavigationMembers>;

// Every write passes here, so no state ever holds a search request outside the Search tab.
export function keepSearchOnItsTab<S extends Pick<NavigationMembers, "tab" | "searchRequest">>(
  now: S,
  next: Partial<S>,
): Partial<S> {
  const tab = next.tab ?? now.tab;
  return tab !== "search" && (next.searchRequest ?? now.searchRequest) ? { ...next, searchRequest: null } : next;
}

export function navigationSlice(set: Setter<NavigationMembers>): {
  members: NavigationMembers;
  on: NavigationReactions;
} {
  let searchKey = 0;
  return {
    members: {
      tab: "mail",
      setTab: (tab) => set({ tab }),
      mailView: INBOX_VIEW,
      setMailView: (view) =>
        set({ mailView: view, mailThread: null, openingFromNotification: null, openDiscussion: null, tab: "mail" }),
      mailThread: null,
      setMailThread: (thread) => set({ mailThread: thread, openingFromNotification: null }),
      openingFromNotification: null,
      searchThread: null,
      setSearchThread: (thread) => set({ searchThread: thread }),
      searchRequest: null,
      searchFor: (query, options) => {
        searchKey += 1;
        const { list, conversation } = options ?? {};
        set({
          searchRequest: { key: searchKey, query, ...options },
          searchThread: list && conversation ? { conversation, list, view: list.view } : null,
          tab: "search",
        });
      },
      searchFocus: 0,
      focusSearch: () => set((now) => ({ tab: "search", searchFocus: now.searchFocus + 1 })),
      openDiscussion: null,
      setOpenDiscussion: (id) => set({ openDiscussion: id }),
    },
    on: {
      openFromNotification: (conversation) =>
        set({ tab: "mail", mailView: INBOX_VIEW, mailThread: null, openingFromNotification: conversation }),
      openDiscussionFromNotification: (id) =>
        set({ tab: "mail", mailView: INBOX_VIEW, mailThread: null, openDiscussion: id }),
    },
  };
}
