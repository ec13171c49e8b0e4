"use client";

import { keyHint } from "@/lib/keys";
import { cn } from "@/lib/utils";
import { useApp } from "@/state/app-context";

export function NoticeView() {
  const toast = useApp((app) => app.toast);
  const runUndo = useApp((app) => app.runUndo);
  if (!toast) return null;
  return (
    <div
      key={toast.id}
      role="status"
      className={cn(
        "animate-notice fixed bottom-[5rem] left-1/2 z-[60] flex max-w-[36rem] -translate-x-1/2 items-center gap-3 rounded-full bg-[#1c1c1e] py-2 pl-4 text-ui text-white shadow-lg",
        toast.undo ? "pr-2" : "pr-4",
      )}
    >
      <span className="line-clamp-2">{toast.message}</span>
      {toast.undo && (
        <button
          type="button"
          onClick={runUndo}
          className="shrink-0 rounded-full px-2 py-1 font-medium text-[#C9B8F5] hover:bg-white/10"
        >
          Undo <span className="opacity-50">{keyHint("mod+z")}</span>
        </button>
      )}
    </div>
  );
}
