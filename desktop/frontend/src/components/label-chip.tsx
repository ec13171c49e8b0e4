import { resolveColor } from "@/lib/colors";
import { cn } from "@/lib/utils";

export function LabelChip({ label, className }: { label: { name: string; color?: string }; className?: string }) {
  const color = resolveColor(label.color);
  return (
    <span
      style={color ? { color, background: `color-mix(in srgb, ${color} 14%, transparent)` } : undefined}
      className={cn(
        "inline-flex h-[1.25rem] items-center rounded-sm px-1.5 text-[11px] font-medium whitespace-nowrap",
        !color && "bg-chip text-chip-foreground",
        className,
      )}
    >
      {label.name.toLowerCase()}
    </span>
  );
}
