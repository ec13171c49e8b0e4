"use client";

import { Button } from "@/components/ui/button";
import { useShortcuts } from "@/hooks/use-shortcuts";
import type { Address } from "@/lib/bridge/types";
import type { ComposeContext } from "@/shell/types";

function addressText(a: Address): string {
  return a.name ? `${a.name} <${a.email}>` : a.email;
}

// The reply as prepared, until it can be written here; Escape belongs to it while it is open.
export function ReplyPreview({ context, onClose }: { context: ComposeContext; onClose: () => void }) {
  useShortcuts({ Escape: onClose });
  const { draft } = context;
  return (
    <section
      aria-label="Reply"
      className="pointer-events-auto rounded-xl border border-border bg-popover p-4 text-[13.5px] shadow-lg"
    >
      <p>
        <span className="text-muted-text">To </span>
        {[...draft.to, ...draft.cc].map(addressText).join(", ")}
      </p>
      <p className="mt-1 font-medium">{draft.subject}</p>
      {draft.body && <p className="mt-2 max-h-40 overflow-auto whitespace-pre-wrap">{draft.body}</p>}
      <div className="mt-3 flex justify-end">
        <Button variant="secondary" size="sm" onClick={onClose}>
          Close
        </Button>
      </div>
    </section>
  );
}
