import { api } from "@/lib/bridge/api";
import type { AppState, Mailbox, MailLabel, Meta, User } from "@/lib/bridge/types";
import { ChangeSignal } from "@/lib/change-signal";
import { errorText } from "@/lib/errors";
import { splitLabels } from "./labels";
import type { Setter } from "./slice";

// The accounts on this computer, the current account's data, and the counters that tell views to load again.
export interface AccountMembers {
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
}

// What the bridge's events do to the accounts; the provider wires them, views never call them.
export interface AccountReactions {
  loadState: (pending?: Promise<AppState>) => Promise<void>;
  mailChanged: () => void;
  discussionsChanged: () => void;
}

type DataMembers = Pick<
  AccountMembers,
  "user" | "me" | "labels" | "mailboxes" | "splits" | "plainLabels" | "mailboxCount"
>;
type MetaMembers = Omit<DataMembers, "me">;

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

// `setForNewAccount` writes like `set` and also clears what the other concerns hold for the account that was
// current: one write, so no frame shows one account's views with another account's data.
export function accountsSlice(
  set: Setter<AccountMembers>,
  setForNewAccount: (patch: Partial<AccountMembers>) => void,
  get: () => AccountMembers,
): { members: AccountMembers; on: AccountReactions } {
  let stateSeq = 0;
  let metaSeq = 0;
  // The last account data, with the account they were asked for; they show only while that account is current.
  let accountData: { accountId: string; meta: Meta } | null = null;
  let shownMeta: Meta | null = null;
  let shownMembers = metaMembers(null);
  const mailChanges = new ChangeSignal();

  // Derived lists keep their identity while their data stay, so their readers are not rendered again.
  const dataMembers = (state: AppState | null): DataMembers => {
    const meta = accountData && accountData.accountId === state?.current?.id ? accountData.meta : null;
    if (meta !== shownMeta) {
      shownMeta = meta;
      shownMembers = metaMembers(meta);
    }
    return { ...shownMembers, me: shownMembers.user?.email || state?.current?.email || "" };
  };

  const loadMeta = () => {
    const accountId = get().state?.current?.id;
    if (!accountId) return;
    const seq = ++metaSeq;
    api.Meta().then(
      (meta) => {
        // An answer overtaken by a newer request, or for an account since left, is dropped.
        if (seq !== metaSeq) return;
        accountData = { accountId, meta };
        set((now) => dataMembers(now.state));
      },
      () => undefined,
    );
  };

  const storeState = (state: AppState) => {
    const changed = state.current?.id !== get().state?.current?.id;
    (changed ? setForNewAccount : set)({ state, ...dataMembers(state) });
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

  mailChanges.subscribe(() => {
    set((now) => ({ changeCount: now.changeCount + 1 }));
    loadMeta();
  });

  return {
    members: {
      state: null,
      ...dataMembers(null),
      changeCount: 0,
      mailChanges,
      discussionCount: 0,
      refreshMeta: loadMeta,
      refreshState: () => loadState(),
      reload: () => mailChanges.notify(),
    },
    on: {
      loadState,
      mailChanged: () => mailChanges.report(),
      discussionsChanged: () => set((now) => ({ discussionCount: now.discussionCount + 1 })),
    },
  };
}
