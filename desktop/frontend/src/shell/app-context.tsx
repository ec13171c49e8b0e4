"use client";

import { createContext, type ReactNode, useCallback, useContext, useEffect, useMemo, useRef, useState } from "react";
import { useLatest } from "@/hooks/use-latest";
import { api } from "@/lib/bridge/api";
import { bridge } from "@/lib/bridge/bridge";
import type { AppState, ConversationView, Mailbox, MailLabel, Meta, User } from "@/lib/bridge/types";
import { errorText, guarded as guardedCall } from "@/lib/errors";
import { takeEarlyState } from "./early-state";
import { splitLabels } from "./labels";
import {
  type ComposeContext,
  type ComposePreset,
  emptyDraft,
  INBOX_VIEW,
  type MailView,
  type Notice,
  type OpenThread,
  type SearchOptions,
  type SearchRequest,
  type Tab,
} from "./types";
import { useNotices } from "./use-notices";

export interface AppContextValue {
  state: AppState | null;
  user: User | null;
  me: string;
  labels: MailLabel[];
  mailboxes: Mailbox[];
  splits: MailLabel[];
  plainLabels: MailLabel[];
  mailboxCount: (name: string) => number | undefined;
  changeCount: number;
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
  toast: Notice | null;
  show: (message: string, undo?: () => void) => void;
  dismissToast: () => void;
  runUndo: () => void;
  guarded: <T>(call: () => Promise<T>) => Promise<T | undefined>;
  addingAccount: boolean;
  setAddingAccount: (on: boolean) => void;
  showingAccounts: boolean;
  setShowingAccounts: (on: boolean) => void;
  showingShortcuts: boolean;
  setShowingShortcuts: (on: boolean) => void;
  showingPalette: boolean;
  setShowingPalette: (on: boolean) => void;
  creatingEvent: boolean;
  setCreatingEvent: (on: boolean) => void;
}

const AppContext = createContext<AppContextValue | null>(null);

export function useApp(): AppContextValue {
  const value = useContext(AppContext);
  if (!value) throw new Error("useApp outside AppProvider");
  return value;
}

// For pieces that also appear outside the provider (tests, the sign-in screen).
export function useOptionalApp(): AppContextValue | null {
  return useContext(AppContext);
}

interface AccountData {
  accountId: string;
  meta: Meta;
}

export function AppProvider({ children }: { children: ReactNode }) {
  const [state, setState] = useState<AppState | null>(null);
  const [accountData, setAccountData] = useState<AccountData | null>(null);
  const [metaRequest, setMetaRequest] = useState(0);
  const [changeCount, setChangeCount] = useState(0);
  const [discussionCount, setDiscussionCount] = useState(0);
  const [tab, setTab] = useState<Tab>("mail");
  const [mailView, setMailViewState] = useState<MailView>(INBOX_VIEW);
  const [mailThread, setMailThreadState] = useState<OpenThread | null>(null);
  const [openingFromNotification, setOpeningFromNotification] = useState<ConversationView | null>(null);
  const [searchThread, setSearchThread] = useState<OpenThread | null>(null);
  const [searchRequest, setSearchRequest] = useState<SearchRequest | null>(null);
  const [searchFocus, setSearchFocus] = useState(0);
  const [openDiscussion, setOpenDiscussion] = useState<string | null>(null);
  const [composing, setComposing] = useState<ComposeContext | null>(null);
  const [addingAccount, setAddingAccount] = useState(false);
  const [showingAccounts, setShowingAccounts] = useState(false);
  const [showingShortcuts, setShowingShortcuts] = useState(false);
  const [showingPalette, setShowingPalette] = useState(false);
  const [creatingEvent, setCreatingEvent] = useState(false);
  const notices = useNotices();
  const { show } = notices;

  const searchKey = useRef(0);
  const composeKey = useRef(0);
  const stateRequest = useRef(0);
  const metaSeq = useRef(0);

  const currentId = state?.current?.id;

  // Reset during render, so no frame shows one account's views with another account's data.
  const [seenAccount, setSeenAccount] = useState<string | undefined>(undefined);
  if (currentId !== seenAccount) {
    setSeenAccount(currentId);
    setMailViewState(INBOX_VIEW);
    setMailThreadState(null);
    setOpeningFromNotification(null);
    setSearchThread(null);
    setSearchRequest(null);
    setComposing(null);
    setAddingAccount(false);
  }

  if (tab !== "search" && searchRequest !== null) setSearchRequest(null);

  const loadState = useCallback(async (pending?: Promise<AppState>) => {
    const seq = ++stateRequest.current;
    try {
      const answer = await (pending ?? api.State());
      // Answers can overtake each other; only the newest request may store.
      if (seq === stateRequest.current) setState(answer);
    } catch (err) {
      console.error("State:", errorText(err));
    }
  }, []);
  const refreshState = useCallback(() => loadState(), [loadState]);

  const refreshMeta = useCallback(() => setMetaRequest((n) => n + 1), []);
  const reload = useCallback(() => setChangeCount((n) => n + 1), []);

  useEffect(() => {
    if (!currentId) return;
    const seq = ++metaSeq.current;
    const forAccount = currentId;
    api.Meta().then(
      (meta) => {
        if (seq === metaSeq.current) setAccountData({ accountId: forAccount, meta });
      },
      () => undefined,
    );
  }, [currentId, changeCount, metaRequest]);

  const setMailView = useCallback((view: MailView) => {
    setMailViewState(view);
    setMailThreadState(null);
    setOpeningFromNotification(null);
    setOpenDiscussion(null);
    setTab("mail");
  }, []);

  const setMailThread = useCallback((thread: OpenThread | null) => {
    setMailThreadState(thread);
    setOpeningFromNotification(null);
  }, []);

  const searchFor = useCallback((query: string, options?: SearchOptions) => {
    searchKey.current += 1;
    setSearchRequest({ key: searchKey.current, query, ...options });
    if (options?.list && options.conversation) {
      setSearchThread({ conversation: options.conversation, list: options.list, source: options.list.source });
    } else {
      setSearchThread(null);
    }
    setTab("search");
  }, []);

  const focusSearch = useCallback(() => {
    setTab("search");
    setSearchFocus((n) => n + 1);
  }, []);

  const compose = useCallback((preset?: ComposePreset) => {
    composeKey.current += 1;
    setComposing({
      key: composeKey.current,
      draft: emptyDraft(),
      threadIDs: [],
      attachments: [],
      ...preset,
    });
  }, []);

  const closeCompose = useCallback(() => setComposing(null), []);

  const guarded = useCallback(<T,>(call: () => Promise<T>) => guardedCall(call, show), [show]);

  // Start-up: the state first, then the events, which live as long as the provider.
  const handlers = useLatest({ loadState, refreshState, show });
  useEffect(() => {
    void handlers.current.loadState(takeEarlyState() ?? undefined);
    const b = bridge();
    const offs = [
      b.on("accounts:changed", (e) => {
        if (typeof e.data === "string" && e.data !== "") handlers.current.show(e.data);
        void handlers.current.refreshState();
      }),
      b.on("mail:changed", () => setChangeCount((n) => n + 1)),
      b.on("discussions:changed", () => setDiscussionCount((n) => n + 1)),
      b.on("notification:open", (e) => {
        void (async () => {
          await handlers.current.refreshState();
          let views: ConversationView[] | null = null;
          try {
            views = await api.Group([e.data]);
          } catch {
            return;
          }
          const first = views?.[0];
          if (!first) return;
          setTab("mail");
          setMailViewState(INBOX_VIEW);
          setMailThreadState(null);
          setOpeningFromNotification(first);
        })();
      }),
      b.on("notification:discussion", (e) => {
        void (async () => {
          await handlers.current.refreshState();
          setTab("mail");
          setMailViewState(INBOX_VIEW);
          setMailThreadState(null);
          setOpenDiscussion(e.data);
        })();
      }),
    ];
    return () => offs.forEach((off) => off());
  }, []);

  const meta = accountData && accountData.accountId === currentId ? accountData.meta : null;
  const user = meta?.user ?? null;
  const labels = useMemo(() => meta?.labels ?? [], [meta]);
  const mailboxes = useMemo(() => meta?.mailboxes ?? [], [meta]);
  const { splits, plainLabels } = useMemo(() => splitLabels(labels), [labels]);
  const me = user?.email || state?.current?.email || "";
  const mailboxCount = useCallback((name: string) => mailboxes.find((m) => m.name === name)?.unseen, [mailboxes]);

  const value: AppContextValue = {
    state,
    user,
    me,
    labels,
    mailboxes,
    splits,
    plainLabels,
    mailboxCount,
    changeCount,
    discussionCount,
    refreshMeta,
    refreshState,
    reload,
    tab,
    setTab,
    mailView,
    setMailView,
    mailThread,
    setMailThread,
    openingFromNotification,
    searchThread,
    setSearchThread,
    searchRequest,
    searchFor,
    searchFocus,
    focusSearch,
    openDiscussion,
    setOpenDiscussion,
    composing,
    compose,
    closeCompose,
    toast: notices.toast,
    show,
    dismissToast: notices.dismissToast,
    runUndo: notices.runUndo,
    guarded,
    addingAccount,
    setAddingAccount,
    showingAccounts,
    setShowingAccounts,
    showingShortcuts,
    setShowingShortcuts,
    showingPalette,
    setShowingPalette,
    creatingEvent,
    setCreatingEvent,
  };

  return <AppContext.Provider value={value}>{children}</AppContext.Provider>;
}
