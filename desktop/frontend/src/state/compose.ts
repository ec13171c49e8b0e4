import type { Setter } from "./slice";
import { type ComposeContext, type ComposePreset, emptyDraft } from "./types";

// The composer window and the draft it opened on.
export interface ComposeMembers {
  composing: ComposeContext | null;
  compose: (preset?: ComposePreset) => void;
  closeCompose: () => void;
}

// A new account closes the composer; its draft is dropped without asking.
export const COMPOSE_FOR_NEW_ACCOUNT = { composing: null } satisfies Partial<ComposeMembers>;

export function composeMembers(set: Setter<ComposeMembers>): ComposeMembers {
  let composeKey = 0;
  return {
    composing: null,
    compose: (preset) => {
      composeKey += 1;
      set({ composing: { key: composeKey, draft: emptyDraft(), threadIds: [], attachments: [], ...preset } });
    },
    closeCompose: () => set({ composing: null }),
  };
}
