// Meeting links as the back end makes them; the base must match the C++ build's setting.

export const MEETING_BASE_URL = process.env.NEXT_PUBLIC_ZEM_MEETING_BASE_URL || "https://meet.zem.example";

const escaped = (text: string) => text.replace(/[.*+?^${}()|[\]\\/]/g, "\\$&");

function linkPattern(base: string): RegExp {
  return new RegExp(`^${escaped(base)}/[a-z]{3}-[a-z]{4}-[a-z]{3}$`);
}

const LINK = linkPattern(MEETING_BASE_URL);

export function isMeetingLink(text: string | null | undefined, base: string = MEETING_BASE_URL): boolean {
  if (!text) return false;
  const pattern = base === MEETING_BASE_URL ? LINK : linkPattern(base);
  return pattern.test(text.trim());
}

const JOIN_PREFIX = "Join with Vask: ";

// The back end writes the join line into the notes on save; the editor shows the notes without it.
export function notesWithoutJoinLines(description: string | null | undefined, base: string = MEETING_BASE_URL): string {
  if (!description) return "";
  return description
    .split("\n")
    .filter((line) => !(line.startsWith(JOIN_PREFIX) && isMeetingLink(line.slice(JOIN_PREFIX.length), base)))
    .join("\n")
    .trimEnd();
}
