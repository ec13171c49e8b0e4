import type { Message, QuotedSplit } from "@/lib/bridge/types";

export function isHtmlBody(message: Pick<Message, "body_html">): boolean {
  return (message.body_html ?? "").trim() !== "";
}

// What a plain body shows at once, and the quoted tail kept folded behind a toggle.
export function plainBody(message: Pick<Message, "body_text">, split?: QuotedSplit | null): QuotedSplit {
  if (!split) return { visible: message.body_text ?? "", quoted: "" };
  return { visible: split.visible, quoted: split.quoted };
}

export const INITIAL_FRAME_HEIGHT = 80;

export function frameHeight(scrollHeight: number): number {
  return Math.max(20, Math.ceil(scrollHeight));
}
