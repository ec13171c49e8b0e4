import type { LucideIcon } from "lucide-react";

export interface EmptyStateProps {
  icon: LucideIcon;
  title: string;
  message?: string;
}

export function EmptyState({ icon: Icon, title, message }: EmptyStateProps) {
  return (
    <div className="flex flex-col items-center justify-center gap-2 px-6 py-16 text-center">
      <Icon aria-hidden strokeWidth={1.25} className="size-[2rem] text-faint" />
      <div className="text-lead font-medium">{title}</div>
      {message && <div className="max-w-[22rem] text-body text-muted-text">{message}</div>}
    </div>
  );
}
