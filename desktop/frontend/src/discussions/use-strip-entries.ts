import { useEffect, useState } from "react";
import { api } from "@/lib/bridge/api";
import type { DiscussionSummary } from "@/lib/bridge/types";
import { useApp } from "@/state/app-context";

// The discussions that want attention, loaded again for another account and whenever mail or discussions change;
// `done` takes one off once the server agreed (a failure is a notice).
export function useStripEntries() {
  const account = useApp((app) => app.state?.current?.id ?? "");
  const discussionCount = useApp((app) => app.discussionCount);
  const changeCount = useApp((app) => app.changeCount);
  const guarded = useApp((app) => app.guarded);
  const [entries, setEntries] = useState<DiscussionSummary[]>([]);

  useEffect(() => {
    let live = true;
    api.Discussions().then(
      (list) => live && setEntries(list ?? []),
      () => live && setEntries([]),
    );
    return () => {
      live = false;
    };
  }, [account, discussionCount, changeCount]);

  const done = async (id: string) => {
    const answer = await guarded(async () => {
      await api.DiscussionDone(id, true);
      return true;
    });
    if (answer) setEntries((now) => now.filter((e) => e.id !== id));
  };

  return { entries, done };
}
