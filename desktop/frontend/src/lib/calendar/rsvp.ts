// An invitee's answer in words; a value the server adds later shows as it comes.
const RSVP_WORDS: Record<string, string> = {
  needs_action: "Awaiting reply",
  accepted: "Accepted",
  declined: "Declined",
  tentative: "Maybe",
  maybe: "Maybe",
};

export function rsvpText(rsvp: string | undefined): string {
  const value = (rsvp ?? "").trim();
  return RSVP_WORDS[value.toLowerCase().replace(/-/g, "_")] ?? value;
}
