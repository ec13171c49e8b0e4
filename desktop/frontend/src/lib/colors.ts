export interface NamedColor {
  id: string;
  label: string;
  color: string;
}

export const COLORS: readonly NamedColor[] = [
  { id: "blue", label: "Blue", color: "#2563EB" },
  { id: "violet", label: "Violet", color: "#7C3AED" },
  { id: "rose", label: "Rose", color: "#E11D48" },
  { id: "amber", label: "Amber", color: "#F59E0B" },
  { id: "emerald", label: "Emerald", color: "#059669" },
  { id: "teal", label: "Teal", color: "#0D9488" },
  { id: "orange", label: "Orange", color: "#EA580C" },
  { id: "slate", label: "Graphite", color: "#475569" },
];

const HEX_COLOR = /^#[0-9a-fA-F]{6}$/;

export function resolveColor(value: string | null | undefined): string | undefined {
  if (!value) return undefined;
  const named = COLORS.find((c) => c.id === value);
  if (named) return named.color;
  return HEX_COLOR.test(value) ? value : undefined;
}

export const AVATAR_COLORS: readonly { background: string; letter: string }[] = [
  { background: "#F3DCDC", letter: "#B45A5A" },
  { background: "#DCE6F3", letter: "#4F6E9C" },
  { background: "#E9DDF2", letter: "#8A5AAE" },
  { background: "#DCEBDD", letter: "#4E8A55" },
  { background: "#F4E5CF", letter: "#A97A35" },
  { background: "#DDEFF0", letter: "#3F8A8E" },
  { background: "#E6E3D6", letter: "#7D7652" },
];

export function fnv1a32(text: string): number {
  let hash = 0x811c9dc5;
  for (const byte of new TextEncoder().encode(text)) {
    hash ^= byte;
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return hash >>> 0;
}

export function avatarColors(address: string) {
  return AVATAR_COLORS[fnv1a32(address.toLowerCase()) % AVATAR_COLORS.length];
}
