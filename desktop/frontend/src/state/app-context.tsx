"use client";

import { createContext, type ReactNode, useContext, useEffect, useState } from "react";
import { useStore } from "zustand";
import type { StoreApi } from "zustand/vanilla";
import { MeContext } from "@/components/me-context";
import { dropServeTokenFromAddress } from "@/lib/bridge/bridge";
import type { AppState } from "@/lib/bridge/types";
import { listenToBridge } from "./bridge-events";
import { type AppStore, createAppStore } from "./app-store";
import { listenForUndo } from "./notices";

// The context carries the store itself, which never changes; what views show comes from subscriptions.
const AppStoreContext = createContext<StoreApi<AppStore> | null>(null);

export function useAppStore(): StoreApi<AppStore> {
  const store = useContext(AppStoreContext);
  if (!store) throw new Error("useApp outside AppProvider");
  return store;
}

// Renders again only when the selected value changes (by Object.is): select one member, or derive a
// primitive, rather than building a new object.
export function useApp<T>(select: (app: AppStore) => T): T {
  return useStore(useAppStore(), select);
}

export interface AppProviderProps {
  children: ReactNode;
  // An answer to State asked for before the provider mounted, taken once at start.
  firstState?: () => Promise<AppState> | null;
}

export function AppProvider({ children, firstState }: AppProviderProps) {
  const [handle] = useState(createAppStore);

  // Start-up: the state first, then the events, which live as long as the provider.
  useEffect(() => {
    dropServeTokenFromAddress();
    void handle.on.loadState(firstState?.() ?? undefined);
    const stopEvents = listenToBridge(handle);
    const stopUndo = listenForUndo(handle.store);
    return () => {
      stopEvents();
      stopUndo();
      handle.store.getState().mailChanges.cancel();
    };
  }, [handle, firstState]);

  return (
    <AppStoreContext value={handle.store}>
      <MeProvider>{children}</MeProvider>
    </AppStoreContext>
  );
}

// Avatars read the signed-in address from a context of their own, so shared components need nothing from the
// shell; only this wrapper and the avatars render again when it changes.
function MeProvider({ children }: { children: ReactNode }) {
  const me = useApp((app) => app.me);
  return <MeContext value={me}>{children}</MeContext>;
}
