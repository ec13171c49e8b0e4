import { act, render, renderHook, waitFor } from "@testing-library/react";
import { useEffect } from "react";
import { describe, expect, it } from "vitest";
import type { Account, AppState, Meta } from "@/lib/bridge/types";
import { ConversationList } from "@/lib/mail/conversation-list";
import { deferred, installFakeBridge } from "@/test/fake-bridge";
import { AppProvider, useApp, useAppStore } from "./app-context";
import type { AppStore } from "./app-store";

const ada: Account = { id: "u1", email: "ada@example.com", server_url: "http://127.0.0.1:8025" };
const bob: Account = { id: "u2", email: "bob@example.com", server_url: "http://127.0.0.1:8025" };
const stateOf = (current: Account | null, accounts = [ada, bob]): AppState => ({
  accounts,
  current,
  default_server: "http://127.0.0.1:8025",
});
const metaOf = (email: string): Meta => ({
  user: { id: email, username: email, email },
  labels: [
    { id: "l2", name: "zeta", system: false, total: 0, unread: 0 },
    { id: "l1", name: "Alpha", system: false, total: 0, unread: 0 },
    { id: "s", name: "Starred", system: true, total: 0, unread: 0 },
    { id: "q2", name: "B split", system: false, query: "from:b", sort_order: 2, total: 0, unread: 0 },
    { id: "q1", name: "A split", system: false, query: "from:a", total: 0, unread: 0 },
    { id: "q0", name: "blank", system: false, query: "  ", total: 0, unread: 0 },
  ],
  mailboxes: [{ id: "m1", name: "INBOX", total: 10, unseen: 3 }],
});

// `current` reads the store as it is now.
function renderApp() {
  let read: () => AppStore = () => {
    throw new Error("the provider has not rendered");
  };
  function Probe() {
    const store = useAppStore();
    useEffect(() => {
      read = store.getState;
    }, [store]);
    return null;
  }
  render(
    <AppProvider>
      <Probe />
    </AppProvider>,
  );
  return {
    get current() {
      return read();
    },
  };
}

describe("AppProvider", () => {
  it("refuses to be read outside the provider", () => {
    expect(() => renderHook(() => useApp((app) => app.tab))).toThrow("useApp outside AppProvider");
  });

  it("asks for the state, then fetches account data and derives the sidebar lists", async () => {
    const fake = installFakeBridge({ State: () => stateOf(ada), Meta: () => metaOf("ada@example.com") });
    const app = renderApp();
    expect(app.current.state).toBeNull();
    await waitFor(() => expect(app.current.user?.email).toBe("ada@example.com"));
    expect(app.current.me).toBe("ada@example.com");
    expect(app.current.splits.map((l) => l.name)).toEqual(["A split", "B split"]);
    expect(app.current.plainLabels.map((l) => l.name)).toEqual(["Alpha", "blank", "zeta"]);
    expect(app.current.mailboxCount("INBOX")).toBe(3);
    expect(app.current.mailboxCount("Junk")).toBeUndefined();
    expect(fake.listenerCount("accounts:changed")).toBe(1);
    expect(fake.listenerCount("mail:changed")).toBe(1);
  });

  it("a refreshed state of the same account keeps the account data and the lists derived from them", async () => {
    const fake = installFakeBridge({ State: () => stateOf(ada), Meta: () => metaOf("ada@example.com") });
    const app = renderApp();
    await waitFor(() => expect(app.current.user).not.toBeNull());
    const before = app.current;
    act(() => fake.emit("accounts:changed", ""));
    await waitFor(() => expect(app.current.state).not.toBe(before.state));
    const kept = ["user", "labels", "mailboxes", "splits", "plainLabels", "mailboxCount"] as const;
    for (const member of kept) expect(app.current[member], member).toBe(before[member]);
    expect(fake.callsOf("Meta")).toHaveLength(1);
  });

  it("shows a non-empty accounts:changed text and refreshes the state either way", async () => {
    const fake = installFakeBridge({ State: () => stateOf(ada), Meta: () => metaOf("ada@example.com") });
    const app = renderApp();
    await waitFor(() => expect(app.current.state).not.toBeNull());
    const before = fake.callsOf("State").length;
    act(() => fake.emit("accounts:changed", ""));
    await waitFor(() => expect(fake.callsOf("State").length).toBe(before + 1));
    expect(app.current.toast).toBeNull();
    act(() => fake.emit("accounts:changed", "Your session for bob@example.com has ended. Sign in again."));
    await waitFor(() => expect(fake.callsOf("State").length).toBe(before + 2));
    expect(app.current.toast?.message).toBe("Your session for bob@example.com has ended. Sign in again.");
  });

  it("resets the views and closes the composer when the account changes", async () => {
    let state = stateOf(ada);
    const fake = installFakeBridge({ State: () => state, Meta: () => metaOf(state.current!.email) });
    const app = renderApp();
    await waitFor(() => expect(app.current.state?.current?.id).toBe("u1"));
    act(() => {
      app.current.setMailView({ kind: "folder", name: "Sent" });
      app.current.setTab("calendar");
      app.current.compose({
        draft: {
          to: [{ name: "", email: "x@y.z" }],
          cc: [],
          bcc: [],
          subject: "s",
          body: "b",
          quoted: "",
          in_reply_to: "",
        },
      });
      app.current.setAddingAccount(true);
      app.current.setOpenDiscussion("d1");
      app.current.show("kept");
    });
    expect(app.current.composing?.draft.subject).toBe("s");
    state = stateOf(bob);
    act(() => fake.emit("accounts:changed", ""));
    await waitFor(() => expect(app.current.state?.current?.id).toBe("u2"));
    expect(app.current.composing).toBeNull();
    expect(app.current.mailView).toEqual({ kind: "inbox" });
    expect(app.current.addingAccount).toBe(false);
    // The tab, the open discussion and the notice stay.
    expect(app.current.tab).toBe("calendar");
    expect(app.current.openDiscussion).toBe("d1");
    expect(app.current.toast?.message).toBe("kept");
  });

  it("drops account data that arrive after the account changed", async () => {
    let state = stateOf(ada);
    const adaMeta = deferred<Meta>();
    const fake = installFakeBridge({
      State: () => state,
      Meta: () => (state.current?.id === "u1" ? adaMeta.promise : metaOf("bob@example.com")),
    });
    const app = renderApp();
    await waitFor(() => expect(fake.callsOf("Meta")).toHaveLength(1));
    state = stateOf(bob);
    act(() => fake.emit("accounts:changed", ""));
    await waitFor(() => expect(app.current.user?.email).toBe("bob@example.com"));
    await act(async () => adaMeta.resolve(metaOf("ada@example.com")));
    expect(app.current.user?.email).toBe("bob@example.com");
    expect(app.current.me).toBe("bob@example.com");
  });

  it("keeps earlier account data when Meta fails, and asks again on mail:changed", async () => {
    let fail = false;
    const fake = installFakeBridge({
      State: () => stateOf(ada),
      Meta: () => (fail ? Promise.reject(new Error("offline")) : metaOf("ada@example.com")),
    });
    const app = renderApp();
    await waitFor(() => expect(app.current.user).not.toBeNull());
    fail = true;
    act(() => fake.emit("mail:changed", "INBOX"));
    await waitFor(() => expect(fake.callsOf("Meta")).toHaveLength(2));
    expect(app.current.changeCount).toBe(1);
    expect(app.current.user?.email).toBe("ada@example.com");
    expect(app.current.toast).toBeNull();
  });

  it("opens a notification's conversation in the inbox", async () => {
    const conversation = { id: "subject:hi", subject: "Hi", messages: [] };
    const fake = installFakeBridge({
      State: () => stateOf(ada),
      Meta: () => metaOf("ada@example.com"),
      Group: (rows) => ((rows as unknown[]).length ? [conversation] : []),
    });
    const app = renderApp();
    await waitFor(() => expect(app.current.state).not.toBeNull());
    act(() => {
      app.current.setTab("calendar");
      app.current.setMailView({ kind: "reminders" });
      app.current.setTab("calendar");
    });
    act(() => fake.emit("notification:open", { id: "m1", uid: 1, flags: [] }));
    await waitFor(() => expect(app.current.openingFromNotification).toEqual(conversation));
    expect(app.current.tab).toBe("mail");
    expect(app.current.mailView).toEqual({ kind: "inbox" });
    expect(fake.callsOf("Group")[0].args).toEqual([[{ id: "m1", uid: 1, flags: [] }]]);
  });

  it("searchFor makes a new request and leaving the Search tab drops it", async () => {
    installFakeBridge({ State: () => stateOf(ada), Meta: () => metaOf("ada@example.com") });
    const app = renderApp();
    await waitFor(() => expect(app.current.state).not.toBeNull());
    const list = new ConversationList({ kind: "search", query: "from:bob" });
    const conversation = { id: "c" } as never;
    act(() => app.current.searchFor("from:bob", { list, conversation }));
    expect(app.current.tab).toBe("search");
    expect(app.current.searchRequest).toMatchObject({ key: 1, query: "from:bob", list });
    expect(app.current.searchThread).toEqual({ conversation, list, view: list.view });
    act(() => app.current.searchFor("x"));
    expect(app.current.searchRequest?.key).toBe(2);
    expect(app.current.searchThread).toBeNull();
    act(() => app.current.setTab("mail"));
    expect(app.current.searchRequest).toBeNull();
  });
});
