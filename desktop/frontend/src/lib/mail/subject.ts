const REPLY_PREFIXES = /^((re|fwd?):\s*)+/i;

// The subject without its leading "Re:", "Fw:" and "Fwd:" prefixes, however many and in any case.
export function stripReplyPrefixes(subject: string): string {
  return subject.replace(REPLY_PREFIXES, "");
}

// Whether two subjects name the same conversation; a subject that is nothing but prefixes matches nothing.
export function sameBaseSubject(a: string, b: string): boolean {
  const base = stripReplyPrefixes(b).toLowerCase();
  return base !== "" && stripReplyPrefixes(a).toLowerCase() === base;
}
