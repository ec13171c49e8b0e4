import type { MailLabel } from "@/lib/bridge/types";

// Plain labels first, then splits, those whose name holds the filter in any case.
export function labelEntries(
  plainLabels: readonly MailLabel[],
  splits: readonly MailLabel[],
  filter: string,
): MailLabel[] {
  const wanted = filter.trim().toLowerCase();
  return [...plainLabels, ...splits].filter((l) => l.name.toLowerCase().includes(wanted));
}

export function toggleLabel(choice: readonly string[], id: string): string[] {
  return choice.includes(id) ? choice.filter((c) => c !== id) : [...choice, id];
}

export interface LabelChanges {
  add: string[];
  remove: string[];
}

export function labelChanges(start: readonly string[], choice: readonly string[]): LabelChanges {
  return {
    add: choice.filter((id) => !start.includes(id)),
    remove: start.filter((id) => !choice.includes(id)),
  };
}

export function labelsChanged(start: readonly string[], choice: readonly string[]): boolean {
  const { add, remove } = labelChanges(start, choice);
  return add.length > 0 || remove.length > 0;
}
