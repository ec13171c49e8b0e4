"use client";

import { KeyHint } from "@/components/ui/key-hint";

export function ReplyBar({ replyAll, onClick }: { replyAll: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="pointer-events-auto flex h-11 w-full items-center justify-between rounded-full border border-border bg-popover px-5 text-body shadow-md outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring/50"
    >
      <span className="font-medium">{replyAll ? "Reply all" : "Reply"}</span>{" "}
      <span className="flex items-center gap-1 text-small text-muted-text">
        <KeyHint keys="R" /> reply · <KeyHint keys="A" /> all · <KeyHint keys="F" /> forward
      </span>
    </button>
  );
}
