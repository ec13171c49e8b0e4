"use client";

import { Ellipsis } from "lucide-react";
import { useState } from "react";

// The text replied to stays as the server quoted it: it can be looked at, not edited.
export function QuotedText({ text }: { text: string }) {
  const [shown, setShown] = useState(false);
  if (text === "") return null;
  return (
    <div className="mt-2">
      <button
        type="button"
        aria-expanded={shown}
        onClick={() => setShown((s) => !s)}
        className="inline-flex h-5 items-center gap-1 rounded-full bg-muted px-2 text-small text-muted-text hover:bg-accent"
      >
        <Ellipsis aria-hidden className="size-3.5" />
        {shown ? "Hide quoted text" : "Show quoted text"}
      </button>
      {shown && <pre className="mt-2 font-sans text-ui break-words whitespace-pre-wrap text-muted-text">{text}</pre>}
    </div>
  );
}
