import { resolveColor } from "@/lib/colors";
import { cn } from "@/lib/utils";

export function LabelChip({ label, className }: { label: { name: string; color?: string }; className?: string }) {
  const color = resolveColor(label.color);
  return (
    <span
      style={color ? { color: textOn(color), background: `color-mix(in srgb, ${color} 14%, transparent)` } : undefined}
      className={cn(
        "inline-flex h-[1.25rem] items-center rounded-sm px-1.5 text-tiny font-medium whitespace-nowrap",
        !color && "bg-chip text-chip-foreground",
        className,
      )}
    >
      {label.name.toLowerCase()}
    </span>
  );
}

// The label's hue, deepened toward the text colour: the bright palette entries alone read below 4.5:1 on
// their own tint at 11 px.
function textOn(color: string): string {
  return `color-mix(in srgb, ${color} 55%, var(--color-foreground))`;
}
