import { type ClassValue, clsx } from "clsx";
import { twMerge } from "tailwind-merge";

export function cn(...inputs: ClassValue[]) {
  // One class list has nothing to override, so it skips tailwind-merge, whose set-up on first use would
  // otherwise fall on the first paint.
  const given = inputs.filter(Boolean);
  if (given.length === 1 && typeof given[0] === "string") return given[0];
  return twMerge(clsx(inputs));
}
