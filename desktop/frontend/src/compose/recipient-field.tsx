"use client";

import type { LucideIcon } from "lucide-react";
import { useEffect, useId, useRef, useState } from "react";
import { PersonAvatar } from "@/components/person-avatar";
import type { Address } from "@/lib/bridge/types";
import {
  addAddress,
  committedAddress,
  finishedAddress,
  removeAddress,
  suggestionQuery,
} from "@/lib/compose/recipients";
import { useContactSuggestions } from "./use-contact-suggestions";
import { cn } from "@/lib/utils";

export { SUGGEST_DELAY_MS } from "./use-contact-suggestions";

export interface RecipientFieldProps {
  label: string;
  value: Address[];
  onChange: (next: Address[]) => void;
  autoFocus?: boolean;
  placeholder?: string;
  icon?: LucideIcon;
  className?: string;
}

export function RecipientField({
  label,
  value,
  onChange,
  autoFocus,
  placeholder,
  icon: Icon,
  className,
}: RecipientFieldProps) {
  const [text, setText] = useState("");
  const [highlight, setHighlight] = useState(0);
  const [focused, setFocused] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  const listId = useId();
  const query = suggestionQuery(text);
  const { suggestions, clear } = useContactSuggestions(query, value, () => setHighlight(0));

  useEffect(() => {
    if (autoFocus) input.current?.focus();
  }, [autoFocus]);

  const add = (address: Address) => {
    onChange(addAddress(value, address));
    setText("");
    clear();
  };

  const commit = (): boolean => {
    const address = committedAddress(text, suggestions);
    if (!address) return false;
    add(address);
    return true;
  };

  const onKeyDown = (e: React.KeyboardEvent<HTMLInputElement>) => {
    if (e.nativeEvent.isComposing) return;
    if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      if (suggestions.length === 0) return;
      e.preventDefault();
      const step = e.key === "ArrowDown" ? 1 : -1;
      setHighlight((h) => Math.min(suggestions.length - 1, Math.max(0, h + step)));
    } else if ((e.key === "Enter" || e.key === "Tab") && text.trim() !== "") {
      const picked = suggestions[highlight];
      const added = picked ? (add({ name: picked.name, email: picked.email }), true) : commit();
      // Tab with nothing added moves on as usual.
      if (added) e.preventDefault();
    } else if (e.key === "Backspace" && text === "" && value.length > 0) {
      e.preventDefault();
      onChange(value.slice(0, -1));
    }
  };

  const onType = (next: string) => {
    const finished = finishedAddress(next);
    if (finished) add(finished);
    else setText(next);
  };

  const open = focused && suggestions.length > 0;
  const active = open ? `${listId}-${Math.min(highlight, suggestions.length - 1)}` : undefined;

  return (
    <div
      className={cn("relative flex min-h-10 flex-wrap items-center gap-1.5 py-1.5", className)}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) {
          e.preventDefault();
          input.current?.focus();
        }
      }}
    >
      {Icon && <Icon aria-hidden className="size-4 shrink-0 text-muted-text" />}
      <span className="shrink-0 text-body text-muted-text">{label}</span>
      {value.map((a, i) => (
        <button
          key={`${a.email}-${i}`}
          type="button"
          title={`${a.email} — click to remove`}
          aria-label={`Remove ${a.name || a.email}`}
          onClick={() => onChange(removeAddress(value, a.email))}
          className="max-w-[18rem] truncate rounded-full bg-chip px-2 py-0.5 text-ui text-chip-foreground hover:line-through"
        >
          {a.name || a.email}
        </button>
      ))}
      <input
        ref={input}
        role="combobox"
        aria-label={label}
        aria-autocomplete="list"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        aria-activedescendant={active}
        spellCheck={false}
        autoComplete="off"
        value={text}
        placeholder={value.length === 0 ? placeholder : undefined}
        onChange={(e) => onType(e.target.value)}
        onKeyDown={onKeyDown}
        onFocus={() => setFocused(true)}
        onBlur={() => {
          setFocused(false);
          if (text.includes("@")) commit();
        }}
        className="h-7 min-w-[8rem] flex-1 bg-transparent text-body outline-none placeholder:text-faint"
      />
      {open && (
        <ul
          id={listId}
          role="listbox"
          aria-label={`${label} suggestions`}
          className="absolute top-full left-0 z-50 mt-1 w-[22rem] max-w-full rounded-lg bg-popover p-1 text-popover-foreground shadow-lg ring-1 ring-border"
        >
          {suggestions.map((c, i) => (
            <li
              key={c.email}
              id={`${listId}-${i}`}
              role="option"
              aria-selected={i === highlight}
              onMouseEnter={() => setHighlight(i)}
              // Pressing, not clicking, so the input keeps the focus.
              onMouseDown={(e) => {
                e.preventDefault();
                add({ name: c.name, email: c.email });
              }}
              className={cn(
                "flex cursor-pointer items-center gap-2.5 rounded-md px-2 py-1.5",
                i === highlight && "bg-accent text-accent-foreground",
              )}
            >
              <PersonAvatar name={c.name} address={c.email} size={26} />
              <span className="min-w-0">
                <span className="block truncate text-body">{c.name || c.email}</span>
                {c.name && <span className="block truncate text-small text-muted-text">{c.email}</span>}
              </span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
