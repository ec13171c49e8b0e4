// The look of a labelled text field, shared by the Base UI field wrapper and the plain fields of the sign-in
// screen.
export const labelClass = "text-ui font-medium";

export const inputClass =
  "h-9 w-full rounded-md border border-input bg-background px-3 text-control outline-none placeholder:text-faint focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring/50 disabled:opacity-50";
