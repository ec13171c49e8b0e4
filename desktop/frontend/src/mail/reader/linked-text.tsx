"use client";

import { linkPieces } from "@/lib/mail/links";
import { useApp } from "@/state/app-context";
import { openUrl } from "./open-url";

// Plain text with its web addresses as links that open outside instead of navigating the page.
export function LinkedText({ text }: { text: string }) {
  const show = useApp((app) => app.show);
  return (
    <>
      {linkPieces(text).map((piece, i) =>
        piece.url ? (
          <a
            key={i}
            href={piece.url}
            onClick={(e) => {
              e.preventDefault();
              openUrl(piece.url!, show);
            }}
            className="text-brand underline underline-offset-2"
          >
            {piece.text}
          </a>
        ) : (
          piece.text
        ),
      )}
    </>
  );
}
