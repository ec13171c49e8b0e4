// A web address in plain text: it may not end in punctuation that more likely closes the sentence.
const WEB_ADDRESS = /\bhttps?:\/\/[^\s<>"')\]]*[^\s<>"')\].,;:!?]/g;

export interface TextPiece {
  text: string;
  // Set when the piece is a web address to open.
  url?: string;
}

// Splits plain text into text and web addresses, in order; joining the pieces' texts gives the text back.
export function linkPieces(text: string): TextPiece[] {
  const pieces: TextPiece[] = [];
  let at = 0;
  for (const match of text.matchAll(WEB_ADDRESS)) {
    const start = match.index;
    if (start > at) pieces.push({ text: text.slice(at, start) });
    pieces.push({ text: match[0], url: match[0] });
    at = start + match[0].length;
  }
  if (at < text.length) pieces.push({ text: text.slice(at) });
  return pieces;
}

const OPENABLE = /^(https?|mailto):/i;

// Only these leave the mail for the system's browser or mailer; anything else (javascript:, file:, data:) is inert.
export function isOpenableLink(href: string): boolean {
  return OPENABLE.test(href);
}
