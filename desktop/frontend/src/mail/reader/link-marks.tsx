import { Globe } from "lucide-react";
import type { LinkMark } from "@/lib/mail/person";

const SVG = { viewBox: "0 0 24 24", fill: "currentColor", "aria-hidden": true, className: "size-4" } as const;

// The services' own marks, drawn small; every other link gets a globe.
export function LinkMarkIcon({ mark }: { mark: LinkMark }) {
  switch (mark) {
    case "linkedin":
      return (
        <svg {...SVG}>
          <path d="M4 3h16a1 1 0 0 1 1 1v16a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1Zm2.5 7v8h2.6v-8H6.5Zm1.3-4.2a1.5 1.5 0 1 0 0 3 1.5 1.5 0 0 0 0-3ZM11 10v8h2.6v-4.2c0-1.1.4-1.9 1.5-1.9s1.3.9 1.3 2V18H19v-4.8c0-2.4-1.2-3.4-3-3.4-1.3 0-2 .6-2.4 1.2V10H11Z" />
        </svg>
      );
    case "x":
      return (
        <svg {...SVG}>
          <path d="M17.8 3h3l-6.6 7.6L22 21h-6.1l-4.8-6.3L5.6 21h-3l7.1-8.1L2.2 3h6.2l4.3 5.7L17.8 3Zm-1 16.2h1.7L7.3 4.7H5.5l11.3 14.5Z" />
        </svg>
      );
    case "github":
      return (
        <svg {...SVG}>
          <path d="M12 2a10 10 0 0 0-3.2 19.5c.5.1.7-.2.7-.5v-1.7c-2.8.6-3.4-1.2-3.4-1.2-.5-1.2-1.1-1.5-1.1-1.5-.9-.6.1-.6.1-.6 1 .1 1.5 1 1.5 1 .9 1.5 2.3 1.1 2.9.8.1-.6.3-1.1.6-1.3-2.2-.3-4.6-1.1-4.6-5 0-1.1.4-2 1-2.7-.1-.3-.4-1.3.1-2.7 0 0 .8-.3 2.8 1a9.6 9.6 0 0 1 5 0c1.9-1.3 2.8-1 2.8-1 .5 1.4.2 2.4.1 2.7.6.7 1 1.6 1 2.7 0 3.9-2.3 4.7-4.6 5 .4.3.7.9.7 1.9V21c0 .3.2.6.7.5A10 10 0 0 0 12 2Z" />
        </svg>
      );
    default:
      return <Globe aria-hidden className="size-4" />;
  }
}
