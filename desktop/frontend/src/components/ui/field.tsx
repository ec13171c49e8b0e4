"use client";

import { Field as BaseField } from "@base-ui/react/field";
import { type ComponentProps, forwardRef } from "react";
import { cn } from "@/lib/utils";
import { inputClass, labelClass } from "./field-classes";

export const Field = BaseField.Root;

export function FieldLabel({ className, ...props }: ComponentProps<typeof BaseField.Label>) {
  return <BaseField.Label className={cn(labelClass, className as string)} {...props} />;
}

export const FieldInput = forwardRef<HTMLInputElement, ComponentProps<typeof BaseField.Control>>(function FieldInput(
  { className, ...props },
  ref,
) {
  return <BaseField.Control ref={ref} className={cn(inputClass, className as string)} {...props} />;
});

export function FieldError({ className, ...props }: ComponentProps<typeof BaseField.Error>) {
  return <BaseField.Error className={cn("text-[13px] text-now", className as string)} {...props} />;
}
