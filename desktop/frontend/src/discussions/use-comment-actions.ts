import { api } from "@/lib/bridge/api";
import type { Discussion } from "@/lib/bridge/types";
import { useRunner } from "./use-runner";

// What a panel does to its discussion, or, without one, to the message it would start one on. Each yields
// whether it succeeded; a changed discussion reaches `onChange`.
export function useCommentActions(
  discussion: Discussion | null,
  messageId: string | undefined,
  onChange: (discussion: Discussion) => void,
) {
  const { pending, error, run } = useRunner(onChange);
  const id = discussion?.id;
  return {
    pending,
    error,
    leave: (userId: string) => (id ? run(() => api.RemoveFromDiscussion(id, userId)) : Promise.resolve(false)),
    remove: (commentId: string) =>
      id
        ? run(async () => {
            await api.DeleteComment(id, commentId);
            return api.Discussion(id);
          })
        : Promise.resolve(false),
    edit: (commentId: string, text: string, mentions: string[]) =>
      id ? run(() => api.EditComment(id, commentId, text, mentions)) : Promise.resolve(false),
    post: (text: string, mentions: string[]) =>
      run(() => (id ? api.Comment(id, text, mentions) : api.StartDiscussion(messageId ?? "", text, mentions))),
  };
}
