import { createStore, type StoreApi } from "zustand/vanilla";
import { type AccountMembers, type AccountReactions, accountsSlice } from "./accounts";
import { COMPOSE_FOR_NEW_ACCOUNT, type ComposeMembers, composeMembers } from "./compose";
import {
  keepSearchOnItsTab,
  NAVIGATION_FOR_NEW_ACCOUNT,
  type NavigationMembers,
  type NavigationReactions,
  navigationSlice,
} from "./navigation";
import { type NoticeMembers, noticeMembers } from "./notices";
import { OVERLAYS_FOR_NEW_ACCOUNT, type OverlayMembers, overlayMembers } from "./overlays";

// Everything the views share, one concern per file. Views read it by selection (`useApp((app) => app.tab)`), so
// a change re-renders only the views that read what changed.
export type AppStore = AccountMembers & NavigationMembers & ComposeMembers & OverlayMembers & NoticeMembers;

// What the bridge's events do to the store; the provider wires them, views never call them.
export type AppReactions = AccountReactions & NavigationReactions;

export interface AppStoreHandle {
  store: StoreApi<AppStore>;
  on: AppReactions;
}

// A new account clears what belonged to the old one; the tab, the open discussion and the notice stay.
const FOR_NEW_ACCOUNT = {
  ...NAVIGATION_FOR_NEW_ACCOUNT,
  ...COMPOSE_FOR_NEW_ACCOUNT,
  ...OVERLAYS_FOR_NEW_ACCOUNT,
} satisfies Partial<AppStore>;

type Patch = Partial<AppStore> | ((now: AppStore) => AppStore | Partial<AppStore>);

export function createAppStore(): AppStoreHandle {
  let on!: AppReactions;
  const store = createStore<AppStore>()((rawSet, get) => {
    const set = (patch: Patch) =>
      rawSet((now) => keepSearchOnItsTab(now, typeof patch === "function" ? patch(now) : patch));
    const accounts = accountsSlice(set, (patch) => set({ ...patch, ...FOR_NEW_ACCOUNT }), get);
    const navigation = navigationSlice(set);
    on = { ...accounts.on, ...navigation.on };
    return {
      ...accounts.members,
      ...navigation.members,
      ...composeMembers(set),
      ...overlayMembers(set),
      ...noticeMembers(set, get),
    };
  });
  return { store, on };
}
