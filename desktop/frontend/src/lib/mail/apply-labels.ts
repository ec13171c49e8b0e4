import { api } from "@/lib/bridge/api";
import { labelChanges } from "./labels-choice";

// Gives the messages the chosen labels: adds what the choice has beyond the start, removes what it dropped.
export function applyLabelChoice(messageIds: string[], start: readonly string[], choice: readonly string[]) {
  const { add, remove } = labelChanges(start, choice);
  return api.ApplyLabels(messageIds, add, remove);
}
