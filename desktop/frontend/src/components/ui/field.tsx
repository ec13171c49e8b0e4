"use client";

import { Field as BaseField } from "@base-ui/react/field";
import { type ComponentProps, forwardRef } from "react";
import { cn } from "@/lib/utils";
import { inputClass } from "./field-classes";

export const Field = BaseField.Root;

export const FieldInput = forwardRef<HTMLInputElement, ComponentProps<typeof BaseField.Control>>(function FieldInput(
  { className, ...props },
  ref,
) {
  return <BaseField.Control ref={ref} className={cn(inputClass, className as string)} {...props} />;
});
