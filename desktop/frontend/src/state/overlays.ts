import type { Setter } from "./slice";

// The screens and windows laid over the main layout.
export interface OverlayMembers {
  addingAccount: boolean;
  setAddingAccount: (on: boolean) => void;
  showingAccounts: boolean;
  setShowingAccounts: (on: boolean) => void;
  showingShortcuts: boolean;
  setShowingShortcuts: (on: boolean) => void;
  showingPalette: boolean;
  setShowingPalette: (on: boolean) => void;
}

// Adding an account ends once another account is current.
export const OVERLAYS_FOR_NEW_ACCOUNT = { addingAccount: false } satisfies Partial<OverlayMembers>;

export function overlayMembers(set: Setter<OverlayMembers>): OverlayMembers {
  return {
    addingAccount: false,
    setAddingAccount: (on) => set({ addingAccount: on }),
    showingAccounts: false,
    setShowingAccounts: (on) => set({ showingAccounts: on }),
    showingShortcuts: false,
    setShowingShortcuts: (on) => set({ showingShortcuts: on }),
    showingPalette: false,
    setShowingPalette: (on) => set({ showingPalette: on }),
  };
}
