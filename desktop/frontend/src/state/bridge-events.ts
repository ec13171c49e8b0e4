import { bridge } from "@/lib/bridge/bridge";
import { EVENT } from "@/lib/bridge/generated";
import type { ConversationView } from "@/lib/bridge/types";
import { conversationOf } from "@/lib/mail/conversation-of";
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
    // An account change told before the stream connected (a session ended at start, say) would be lost.
    b.onEventsConnected(() => void app().refreshState()),
    b.on(EVENT.notificationOpen, (e) => {
      void (async () => {
        await app().refreshState();
        let first: ConversationView | undefined;
        try {
          first = await conversationOf(e.data);
        } catch {
          return;
        }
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
