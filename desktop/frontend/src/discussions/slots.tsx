"use client";

import { deferred } from "@/components/deferred";
import { useApp } from "@/state/app-context";
import { DiscussionsStrip } from "./discussions-strip";

const DiscussionView = deferred(() => import("./discussion-view").then((m) => m.DiscussionView));

export const discussionsBanner = <DiscussionsStrip />;

function OpenDiscussion({ id }: { id: string }) {
  const setOpenDiscussion = useApp((app) => app.setOpenDiscussion);
  return <DiscussionView id={id} onClose={() => setOpenDiscussion(null)} />;
}

// Keyed by id, so another discussion starts from nothing.
export function showDiscussion(id: string) {
  return <OpenDiscussion key={id} id={id} />;
}
