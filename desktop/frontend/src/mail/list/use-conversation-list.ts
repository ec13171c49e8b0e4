import { useEffect, useMemo, useSyncExternalStore } from "react";
import { ConversationList, type ConversationListState } from "@/lib/mail/conversation-list";
import { takeEarlyInbox } from "@/lib/mail/early-inbox";
import { type ListedView, viewKey } from "@/lib/mail/view";
import { useAppStore } from "@/state/app-context";

// One list per view and account: another view or account starts afresh, while re-renders keep the rows.
export function useConversationList(view: ListedView, accountId: string | undefined): ConversationList {
  const key = viewKey(view);
  return useMemo(
    () => {
      const list = new ConversationList(view);
      if (view.kind === "inbox") list.startWith(takeEarlyInbox(accountId));
      return list;
    },
    // The view record is rebuilt by its owner; its key is what identifies it.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [key, accountId],
  );
}

export function useListState(list: ConversationList): ConversationListState {
  return useSyncExternalStore(
    (listener) => list.subscribe(listener),
    () => list.state,
    () => list.state,
  );
}

// Loads once when first shown; after that the list reloads itself on every change the back end reports.
export function useListLoading(list: ConversationList) {
  const store = useAppStore();
  useEffect(() => {
    const stop = list.followChanges(store.getState().mailChanges);
    if (!list.state.loaded && !list.state.loading) {
      // A change reported since start-up may be missing from a page asked for then.
      if (store.getState().changeCount > 0) list.startWith(null);
      void list.reload();
    }
    return stop;
  }, [list, store]);
}
