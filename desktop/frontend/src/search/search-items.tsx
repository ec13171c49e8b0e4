"use client";

import { Search, X } from "lucide-react";
import { PersonAvatar } from "@/components/person-avatar";
import { itemLabel, type SearchItem } from "@/lib/search/items";
import { cn } from "@/lib/utils";
import { Button } from "@/components/ui/button";

export function SearchChips({ chips, onPick }: { chips: readonly string[]; onPick: (chip: string) => void }) {
  if (chips.length === 0) return null;
  return (
    <div role="group" aria-label="Search chips" className="flex flex-wrap gap-1.5 py-2">
      {chips.map((chip) => (
        <button
          key={chip}
          type="button"
          onClick={() => onPick(chip)}
          className="rounded-full bg-chip px-2.5 py-1 text-meta text-chip-foreground hover:bg-accent"
        >
          {chip}
        </button>
      ))}
    </div>
  );
}

interface ItemsProps {
  items: readonly SearchItem[];
  highlight: number;
  onHover: (index: number) => void;
  onPick: (item: SearchItem) => void;
  onRemove: (query: string) => void;
}

function itemKey(item: SearchItem): string {
  return item.kind === "query" || item.kind === "recent"
    ? `${item.kind}:${item.text}`
    : `${item.kind}:${item.contact.email}`;
}

// Plain buttons rather than a list box: a list box on screen would silence the page's single-key shortcuts.
export function SearchItems({ items, highlight, onHover, onPick, onRemove }: ItemsProps) {
  return (
    <ul aria-label="Suggestions" className="mt-1 space-y-0.5">
      {items.map((item, i) => (
        <li
          key={itemKey(item)}
          data-highlighted={i === highlight || undefined}
          onMouseMove={i === highlight ? undefined : () => onHover(i)}
          className={cn("flex items-center rounded-md", i === highlight && "bg-accent text-accent-foreground")}
        >
          <button
            type="button"
            onClick={() => onPick(item)}
            className="flex h-10 min-w-0 flex-1 items-center gap-3 px-3 text-left text-body"
          >
            <ItemContent item={item} />
          </button>
          {item.kind === "recent" && (
            <Button
              variant="ghost"
              size="icon"
              aria-label="Remove"
              onClick={() => onRemove(item.text)}
              className="mr-2 size-7 text-muted-text hover:bg-background hover:text-muted-text"
            >
              <X aria-hidden className="size-3.5" />
            </Button>
          )}
        </li>
      ))}
    </ul>
  );
}

function ItemContent({ item }: { item: SearchItem }) {
  if (item.kind === "person" || item.kind === "contact") {
    const { name, email } = item.contact;
    return (
      <>
        <PersonAvatar name={name} address={email} size={30} />
        <span className="min-w-0 truncate font-medium">{itemLabel(item)}</span>
        <span className="min-w-0 truncate text-muted-text">{email}</span>
      </>
    );
  }
  return (
    <>
      <Search aria-hidden className={cn("size-4 shrink-0", item.kind === "query" ? "text-brand" : "text-muted-text")} />
      <span className="min-w-0 truncate">{item.text}</span>
    </>
  );
}
