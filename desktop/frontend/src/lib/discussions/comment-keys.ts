import type { Platform } from "@/lib/keys";

// The key that posts a comment. On macOS only Cmd+Enter, leaving Ctrl+Enter to the text area; elsewhere
// Ctrl+Enter, since Windows gives Win+Enter to its screen reader. Meta+Enter posts everywhere.
export const COMMENT_POST_KEY: Record<Platform, string> = {
  mac: "meta+Enter",
  windows: "ctrl+Enter",
  linux: "ctrl+Enter",
};

export function postsComment(e: { key: string; ctrlKey: boolean; metaKey: boolean }, platform: Platform): boolean {
  return e.key === "Enter" && (e.metaKey || (platform !== "mac" && e.ctrlKey));
}
