import type { DiscussionSummary } from "@/lib/bridge/types";
import { personName } from "./people";

// The latest voice in the discussion, else whoever shared the thread.
export function stripName(summary: DiscussionSummary): string {
  return personName(summary.latest_comment?.author ?? summary.owner);
}
