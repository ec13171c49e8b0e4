"use client";

import type { ConversationView } from "@/lib/bridge/types";
import type { OpenThread } from "@/shell/types";

export interface ReaderProps {
  thread: OpenThread;
  // Back to the list the conversation came from.
  onClose: () => void;
  // Another conversation of the same list; the caller marks it read and makes it the thread.
  onOpen: (conversation: ConversationView) => void;
}

export function Reader({ thread, onClose }: ReaderProps) {
  return (
    <section aria-label="Conversation" className="flex h-full flex-col">
      <div className="drag flex h-[52px] shrink-0 items-center gap-2 px-3">
        <button type="button" onClick={onClose}>
          Back
        </button>
      </div>
      <h2 className="px-5 text-[22px]">{thread.conversation.subject}</h2>
    </section>
  );
}
