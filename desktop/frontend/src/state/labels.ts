import type { MailLabel } from "@/lib/bridge/types";

const blank = (s: string | undefined) => !s || s.trim() === "";

export function splitLabels(labels: readonly MailLabel[]): { splits: MailLabel[]; plainLabels: MailLabel[] } {
  const splits = labels
    .filter((l) => !blank(l.query))
    .sort((a, b) => (a.sort_order ?? 0) - (b.sort_order ?? 0) || compareText(a.name, b.name));
  const plainLabels = labels
    .filter((l) => blank(l.query) && !l.system)
    .sort((a, b) => compareText(a.name.toLowerCase(), b.name.toLowerCase()));
  return { splits, plainLabels };
}

function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}
