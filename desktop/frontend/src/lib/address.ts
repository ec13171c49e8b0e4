import type { Address } from "./bridge/types";

function unquote(name: string): string {
  if (name.length >= 2 && name.startsWith('"') && name.endsWith('"')) return name.slice(1, -1);
  return name;
}

export function readAddress(text: string): Address {
  const t = text.trim();
  const open = t.lastIndexOf("<");
  const close = t.lastIndexOf(">");
  if (open >= 0 && close > open) {
    const email = t.slice(open + 1, close).trim();
    let name = unquote(t.slice(0, open).trim());
    if (name === email) name = "";
    return { name, email };
  }
  return { name: "", email: t };
}

export function readAddressList(text: string): Address[] {
  const pieces: string[] = [];
  let quoted = false;
  let angle = 0;
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '"') quoted = !quoted;
    else if (!quoted && c === "<") angle++;
    else if (!quoted && c === ">" && angle > 0) angle--;
    else if (!quoted && angle === 0 && (c === "," || c === ";")) {
      pieces.push(text.slice(start, i));
      start = i + 1;
    }
  }
  pieces.push(text.slice(start));
  return pieces
    .map((p) => p.trim())
    .filter((p) => p !== "")
    .map(readAddress)
    .filter((a) => a.email !== "");
}

export function shortName(text: string): string {
  const at = text.indexOf("@");
  if (at >= 0) return text.slice(0, at);
  const first = text.trim().split(/\s+/)[0];
  return first ? first : text;
}
