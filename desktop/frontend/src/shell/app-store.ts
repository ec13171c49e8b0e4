import { createStore, type StoreApi } from "zustand/vanilla";
import { api } from "@/lib/bridge/api";
import type { AppState, ConversationView, Mailbox, MailLabel, Meta, User } from "@/lib/bridge/types";
import { ChangeSignal } from "@/lib/change-signal";
import { errorText, guarded as guardedCall } from "@/lib/errors";
import { splitLabels } from "./labels";
import { type NoticeMembers, noticeMembers } from "./notices";
import {
  type ComposeContext,
  type ComposePreset,
  emptyDraft,
  INBOX_VIEW,
  type MailView,
  type OpenThread,
  type SearchOptions,
  type SearchRequest,
  type Tab,
} from "./types";

// Everything the views share. Views read it by selection (`useApp((app) => app.tab)`), so a change re-renders
// only the views that read what changed.
export interface AppStore extends NoticeMembers {
  state: AppState | null;
  user: User | null;
  me: string;
  labels: MailLabel[];
  mailboxes: Mailbox[];
  splits: MailLabel[];
  plainLabels: MailLabel[];
  mailboxCount: (name: string) => number | undefined;
  changeCount: number;
  // Lists reload from this themselves; the counter is for views that only need to know that mail changed.
  mailChanges: ChangeSignal;
  discussionCount: number;
  refreshMeta: () => void;
  refreshState: () => Promise<void>;
  reload: () => void;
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
  composing: ComposeContext | null;
  compose: (preset?: ComposePreset) => void;
  closeCompose: () => void;
  guarded: <T>(call: () => Promise<T>) => Promise<T | undefined>;
  addingAccount: boolean;
  setAddingAccount: (on: boolean) => void;
  showingAccounts: boolean;
  setShowingAccounts: (on: boolean) => void;
  showingShortcuts: boolean;
  setShowingShortcuts: (on: boolean) => void;
  showingPalette: boolean;
  setShowingPalette: (on: boolean) => void;
}

// What the bridge's events do to the store; the provider wires them, views never call them.
export interface AppReactions {
  loadState: (pending?: Promise<AppState>) => Promise<void>;
  mailChanged: () => void;
  discussionsChanged: () => void;
  openFromNotification: (conversation: ConversationView) => void;
  openDiscussionFromNotification: (id: string) => void;
}

export interface AppStoreHandle {
  store: StoreApi<AppStore>;
  on: AppReactions;
}

type AccountMembers = Pick<
  AppStore,
  "user" | "me" | "labels" | "mailboxes" | "splits" | "plainLabels" | "mailboxCount"
>;
type MetaMembers = Omit<AccountMembers, "me">;

const NO_LABELS: MailLabel[] = [];
const NO_MAILBOXES: Mailbox[] = [];

function metaMembers(meta: Meta | null): MetaMembers {
  const labels = meta?.labels ?? NO_LABELS;
  const mailboxes = meta?.mailboxes ?? NO_MAILBOXES;
  return {
    user: meta?.user ?? null,
    labels,
    mailboxes,
    ...splitLabels(labels),
    mailboxCount: (name) => mailboxes.find((m) => m.name === name)?.unseen,
  };
}

// A new account clears what belonged to the old one; the tab, the open discussion and the notice stay.
const ACCOUNT_RESET = {
  mailView: INBOX_VIEW,
  mailThread: null,
  openingFromNotification: null,
  searchThread: null,
  searchRequest: null,
  composing: null,
  addingAccount: false,
} satisfies Partial<AppStore>;

type Patch = Partial<AppStore> | ((now: AppStore) => AppStore | Partial<AppStore>);

export function createAppStore(): AppStoreHandle {
  let stateSeq = 0;
  let metaSeq = 0;
  let searchKey = 0;
  let composeKey = 0;
  // The last account data, with the account they were asked for; they show only while that account is current.
  let accountData: { accountId: string; meta: Meta } | null = null;
  let shownMeta: Meta | null = null;
  let shownMembers = metaMembers(null);
  let reactions!: AppReactions;
  const mailChanges = new ChangeSignal();

  // Derived lists keep their identity while their data stay, so their readers are not rendered again.
  const accountMembers = (state: AppState | null): AccountMembers => {
    const meta = accountData && accountData.accountId === state?.current?.id ? accountData.meta : null;
    if (meta !== shownMeta) {
      shownMeta = meta;
      shownMembers = metaMembers(meta);
    }
    return { ...shownMembers, me: shownMembers.user?.email || state?.current?.email || "" };
  };

  const store = createStore<AppStore>()((rawSet, get) => {
    // Every write passes here, so no state ever holds a search request outside the Search tab.
    const set = (patch: Patch) =>
      rawSet((now) => {
        const next = typeof patch === "function" ? patch(now) : patch;
        const tab = next.tab ?? now.tab;
        return tab !== "search" && (next.searchRequest ?? now.searchRequest) ? { ...next, searchRequest: null } : next;
      });

    const loadMeta = () => {
      const accountId = get().state?.current?.id;
      if (!accountId) return;
      const seq = ++metaSeq;
      api.Meta().then(
        (meta) => {
          // An answer overtaken by a newer request, or for an account since left, is dropped.
          if (seq !== metaSeq) return;
          accountData = { accountId, meta };
          set((now) => accountMembers(now.state));
        },
        () => undefined,
      );
    };

    const storeState = (state: AppState) => {
      const changed = state.current?.id !== get().state?.current?.id;
      // One write, so no frame shows one account's views with another account's data.
      set({ state, ...accountMembers(state), ...(changed ? ACCOUNT_RESET : {}) });
      if (changed) loadMeta();
    };

    const loadState = async (pending?: Promise<AppState>) => {
      const seq = ++stateSeq;
      try {
        const answer = await (pending ?? api.State());
        // Answers can overtake each other; only the newest request may store.
        if (seq === stateSeq) storeState(answer);
      } catch (err) {
        console.error("State:", errorText(err));
      }
    };

    reactions = {
      loadState,
      mailChanged: () => mailChanges.report(),
      discussionsChanged: () => set((now) => ({ discussionCount: now.discussionCount + 1 })),
      openFromNotification: (conversation) =>
        set({ tab: "mail", mailView: INBOX_VIEW, mailThread: null, openingFromNotification: conversation }),
      openDiscussionFromNotification: (id) =>
        set({ tab: "mail", mailView: INBOX_VIEW, mailThread: null, openDiscussion: id }),
    };

    mailChanges.subscribe(() => {
      set((now) => ({ changeCount: now.changeCount + 1 }));
      loadMeta();
    });

    return {
      state: null,
      ...accountMembers(null),
      changeCount: 0,
      mailChanges,
      discussionCount: 0,
      refreshMeta: loadMeta,
      refreshState: () => loadState(),
      reload: () => mailChanges.notify(),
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
          searchThread: list && conversation ? { conversation, list, source: list.source } : null,
          tab: "search",
        });
      },
      searchFocus: 0,
      focusSearch: () => set((now) => ({ tab: "search", searchFocus: now.searchFocus + 1 })),
      openDiscussion: null,
      setOpenDiscussion: (id) => set({ openDiscussion: id }),
      composing: null,
      compose: (preset) => {
        composeKey += 1;
        set({ composing: { key: composeKey, draft: emptyDraft(), threadIds: [], attachments: [], ...preset } });
      },
      closeCompose: () => set({ composing: null }),
      guarded: (call) => guardedCall(call, get().show),
      addingAccount: false,
      setAddingAccount: (on) => set({ addingAccount: on }),
      showingAccounts: false,
      setShowingAccounts: (on) => set({ showingAccounts: on }),
      showingShortcuts: false,
      setShowingShortcuts: (on) => set({ showingShortcuts: on }),
      showingPalette: false,
      setShowingPalette: (on) => set({ showingPalette: on }),
      ...noticeMembers(set, get),
    };
  });

  return { store, on: reactions };
}
