import { api } from "@/lib/bridge/api";
import { bridge } from "@/lib/bridge/bridge";
import { EVENT } from "@/lib/bridge/generated";
import type { ConversationView } from "@/lib/bridge/types";
import type { AppStoreHandle } from "./app-store";

// The back end's events, listened to for the provider's life; returns the function that stops listening.
export function listenToBridge({ store, on }: AppStoreHandle): () => void {
  const app = () => store.getState();
  const b = bridge();
  const offs = [
    b.on(EVENT.accountsChanged, (e) => {
      if (typeof e.data === "string" && e.data !== "") app().show(e.data);
      void app().refreshState();
    }),
    b.on(EVENT.mailChanged, () => on.mailChanged()),
    b.on(EVENT.discussionsChanged, () => on.discussionsChanged()),
    b.on(EVENT.notificationOpen, (e) => {
      void (async () => {
        await app().refreshState();
        let views: ConversationView[] | null;
        try {
          views = await api.Group([e.data]);
        } catch {
          return;
        }
        const first = views?.[0];
        if (first) on.openFromNotification(first);
      })();
    }),
    b.on(EVENT.notificationDiscussion, (e) => {
      void (async () => {
        await app().refreshState();
        on.openDiscussionFromNotification(e.data);
      })();
    }),
  ];
  return () => offs.forEach((off) => off());
}
