import { cn } from "@/lib/utils";

export function KeyHint({ children, className }: { children: React.ReactNode; className?: string }) {
  return (
    <kbd
      className={cn(
        "inline-flex h-[18px] min-w-[18px] items-center justify-center rounded-sm border border-border bg-muted px-1 font-sans text-[10.5px] font-medium text-muted-text",
        className,
      )}
    >
      {children}
    </kbd>
  );
}
