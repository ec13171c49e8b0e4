import { useEffect, useState } from "react";
import { useLatest } from "@/hooks/use-latest";
import { api } from "@/lib/bridge/api";
import type { Discussion, Message } from "@/lib/bridge/types";
import { errorText } from "@/lib/errors";
import { useApp } from "@/state/app-context";

// One discussion and the bodies of the messages unfolded in it. It loads again whenever any discussion changes;
// a failed load is a notice and closes the view.
export function useDiscussion(id: string, onClose: () => void) {
  const discussionCount = useApp((app) => app.discussionCount);
  const show = useApp((app) => app.show);
  const [discussion, setDiscussion] = useState<Discussion | null>(null);
  const [unfolded, setUnfolded] = useState<string[]>([]);
  const [fetched, setFetched] = useState<Record<string, Message>>({});
  const [error, setError] = useState("");

  const fetching = useState(() => new Set<string>())[0];
  const unfold = async (messageId: string) => {
    setUnfolded((now) => (now.includes(messageId) ? now : [...now, messageId]));
    if (fetching.has(messageId)) return;
    fetching.add(messageId);
    try {
      const full = await api.DiscussionMessage(id, messageId);
      setFetched((now) => ({ ...now, [messageId]: full }));
    } catch (err) {
      fetching.delete(messageId);
      setError(errorText(err));
    }
  };

  const on = useLatest({ unfold, show, onClose });
  // A change to any discussion may be a change to this one.
  useEffect(() => {
    let live = true;
    api.Discussion(id).then(
      (d) => {
        if (!live) return;
        setDiscussion(d);
        const latest = d.messages?.at(-1);
        if (latest) void on.current.unfold(latest.id);
      },
      (err) => {
        if (!live) return;
        on.current.show(errorText(err));
        on.current.onClose();
      },
    );
    return () => {
      live = false;
    };
  }, [id, discussionCount, on]);

  const toggle = (messageId: string) => {
    if (unfolded.includes(messageId)) setUnfolded((now) => now.filter((m) => m !== messageId));
    else void unfold(messageId);
  };

  return { discussion, setDiscussion, unfolded, fetched, error, toggle };
}
