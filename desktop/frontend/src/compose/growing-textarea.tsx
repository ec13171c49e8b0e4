"use client";

import { forwardRef, useLayoutEffect, useRef, type ComponentProps } from "react";
import { cn } from "@/lib/utils";

// Grows with its text between the heights its classes allow, then scrolls.
export const GrowingTextarea = forwardRef<HTMLTextAreaElement, ComponentProps<"textarea">>(function GrowingTextarea(
  { className, value, ...props },
  ref,
) {
  const own = useRef<HTMLTextAreaElement | null>(null);
  useLayoutEffect(() => {
    const el = own.current;
    if (!el) return;
    el.style.height = "auto";
    el.style.height = `${el.scrollHeight}px`;
  }, [value]);
  return (
    <textarea
      ref={(el) => {
        own.current = el;
        if (typeof ref === "function") ref(el);
        else if (ref) ref.current = el;
      }}
      value={value}
      className={cn(
        "w-full resize-none bg-transparent text-control leading-relaxed outline-none placeholder:text-faint",
        className,
      )}
      {...props}
    />
  );
});
