import { keyHints } from "@/lib/keys";
import { cn } from "@/lib/utils";

// One or more key descriptions ("mod+k", ["j", "k"]) shown as the platform writes them.
export function KeyHint({ keys, className }: { keys: string | readonly string[]; className?: string }) {
  return (
    <kbd
      className={cn(
        "inline-flex h-[18px] min-w-[18px] items-center justify-center rounded-sm border border-border bg-muted px-1 font-sans text-micro font-medium text-muted-text",
        className,
      )}
    >
      {keyHints(typeof keys === "string" ? [keys] : keys)}
    </kbd>
  );
}
