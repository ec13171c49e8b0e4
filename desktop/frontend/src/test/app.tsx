import { render, waitFor } from "@testing-library/react";
import { type ReactNode, useEffect } from "react";
import { expect } from "vitest";
import type { MailLabel, Mailbox } from "@/lib/bridge/types";
import { AppProvider, useAppStore } from "@/state/app-context";
import type { AppStore } from "@/state/app-store";
import { NoticeView } from "@/shell/notice-view";
import { installFakeBridge, type Operation } from "@/test/fake-bridge";

export const ADA = { id: "u1", email: "ada@example.com", server_url: "http://s" };

export interface AppFixture {
  labels?: MailLabel[];
  mailboxes?: Mailbox[];
  ops?: Record<string, Operation>;
}

export function label(id: string, name: string, extra: Partial<MailLabel> = {}): MailLabel {
  return { id, name, system: false, total: 0, unread: 0, ...extra };
}

// Renders the tree inside a signed-in app whose account data have arrived.
export async function renderInApp(ui: ReactNode, { labels = [], mailboxes = [], ops = {} }: AppFixture = {}) {
  const fake = installFakeBridge({
    State: () => ({ accounts: [ADA], current: ADA, default_server: "" }),
    Meta: () => ({ user: { id: "u1", username: "ada", email: ADA.email }, labels, mailboxes }),
    Avatar: () => "",
    ...ops,
  });
  let read: (() => AppStore) | undefined;
  function Probe() {
    const store = useAppStore();
    useEffect(() => {
      read = store.getState;
    }, [store]);
    return null;
  }
  const view = render(
    <AppProvider>
      <Probe />
      {ui}
      <NoticeView />
    </AppProvider>,
  );
  await waitFor(() => expect(read?.().user).not.toBeNull());
  const app = () => read!();
  return { fake, view, app };
}
