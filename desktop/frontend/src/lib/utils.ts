import { type ClassValue, clsx } from "clsx";
import { extendTailwindMerge } from "tailwind-merge";

// The theme's font sizes (`--text-*` in app/globals.css). tailwind-merge has to know them as sizes: it would take
// `text-body` for a colour and drop it beside `text-muted-text`.
export const FONT_SIZES = [
  "micro",
  "tiny",
  "caption",
  "small",
  "meta",
  "ui",
  "body",
  "control",
  "prose",
  "lead",
  "subheading",
  "heading",
  "title",
  "display",
] as const;

const twMerge = extendTailwindMerge({ extend: { theme: { text: [...FONT_SIZES] } } });

export function cn(...inputs: ClassValue[]) {
  // One class list has nothing to override, so it skips tailwind-merge, whose set-up on first use would
  // otherwise fall on the first paint.
  const given = inputs.filter(Boolean);
  if (given.length === 1 && typeof given[0] === "string") return given[0];
  return twMerge(clsx(inputs));
}
