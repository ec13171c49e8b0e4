"use client";

import { Field as BaseField } from "@base-ui/react/field";
import { type ComponentProps, forwardRef } from "react";
import { cn } from "@/lib/utils";

export const Field = BaseField.Root;

export function FieldLabel({ className, ...props }: ComponentProps<typeof BaseField.Label>) {
  return <BaseField.Label className={cn("text-[13px] font-medium", className as string)} {...props} />;
}

export const inputClass =
  "h-9 w-full rounded-md border border-input bg-background px-3 text-[14px] outline-none placeholder:text-faint focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring/50 disabled:opacity-50";

export const FieldInput = forwardRef<HTMLInputElement, ComponentProps<typeof BaseField.Control>>(function FieldInput(
  { className, ...props },
  ref,
) {
  return <BaseField.Control ref={ref} className={cn(inputClass, className as string)} {...props} />;
});

export function FieldError({ className, ...props }: ComponentProps<typeof BaseField.Error>) {
  return <BaseField.Error className={cn("text-[13px] text-now", className as string)} {...props} />;
}
