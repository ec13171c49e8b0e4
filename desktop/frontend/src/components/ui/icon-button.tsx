"use client";

import { forwardRef, type ReactNode } from "react";
import { cn } from "@/lib/utils";
import { KeyHint } from "./key-hint";
import { Tooltip } from "./tooltip";
import { buttonVariants } from "./button";

export interface IconButtonProps {
  label: string;
  // A key description (see lib/keys).
  hint?: string;
  onClick?: () => void;
  disabled?: boolean;
  side?: "top" | "bottom" | "left" | "right";
  className?: string;
  children: ReactNode;
}

export const IconButton = forwardRef<HTMLButtonElement, IconButtonProps>(function IconButton(
  { label, hint, onClick, disabled, side = "bottom", className, children },
  ref,
) {
  return (
    <Tooltip
      side={side}
      content={
        <>
          <span>{label}</span>
          {hint && <KeyHint keys={hint} />}
        </>
      }
    >
      <button
        ref={ref}
        type="button"
        aria-label={label}
        onClick={onClick}
        disabled={disabled}
        className={cn(
          buttonVariants({ variant: "ghost", size: "icon" }),
          "text-muted-foreground disabled:opacity-40 [&_svg]:size-4",
          className,
        )}
      >
        {children}
      </button>
    </Tooltip>
  );
});
