"use client";

import { Dialog as BaseDialog } from "@base-ui/react/dialog";
import { Mail, Search } from "lucide-react";
import { type KeyboardEvent, useEffect, useMemo, useRef, useState } from "react";
import { Dialog, DialogContent } from "@/components/ui/dialog";
import { KeyHint } from "@/components/ui/key-hint";
import { type Command, readCommands } from "@/lib/commands";
import { formatListDate } from "@/lib/format";
import { itemKey, type PaletteItem, paletteItems, stepHighlight } from "@/lib/palette/items";
import { cn } from "@/lib/utils";
import { useApp, useAppStore } from "@/state/app-context";
import { useMailResults } from "./use-mail-results";

export function Palette() {
  const open = useApp((app) => app.showingPalette);
  const setOpen = useApp((app) => app.setShowingPalette);
  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogContent
        showClose={false}
        className="top-[16%] max-w-[36rem] translate-y-0 overflow-hidden p-0"
        aria-describedby={undefined}
      >
        <BaseDialog.Title className="sr-only">Command palette</BaseDialog.Title>
        {/* Mounted per opening, so every opening starts empty with the commands registered by then. */}
        {open && <PaletteBody />}
      </DialogContent>
    </Dialog>
  );
}

function PaletteBody() {
  const store = useAppStore();
  const [commands] = useState<Command[]>(readCommands);
  const [text, setText] = useState("");
  const [highlight, setHighlight] = useState(0);
  const query = text.trim();
  const mail = useMailResults(query);
  const items = useMemo(() => paletteItems(commands, query, mail), [commands, query, mail]);
  const listRef = useRef<HTMLDivElement>(null);
  const current = Math.min(highlight, Math.max(0, items.length - 1));

  useEffect(() => {
    listRef.current?.querySelector(`[data-index="${current}"]`)?.scrollIntoView?.({ block: "nearest" });
  }, [current]);

  const run = (item: PaletteItem) => {
    store.getState().setShowingPalette(false);
    // After the dialog has let go of the focus, so what the item opens can take it.
    window.setTimeout(() => {
      const app = store.getState();
      if (item.kind === "command") item.command.run();
      else if (item.kind === "search") app.searchFor(item.query);
      else {
        item.list.markReadLocally(item.conversation);
        app.searchFor(item.query, { list: item.list, conversation: item.conversation });
      }
    }, 0);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    const ctrl = e.ctrlKey && !e.metaKey && !e.altKey;
    let step: 1 | -1 | 0 = 0;
    if (e.key === "ArrowDown" || (ctrl && (e.key === "n" || e.key === "j"))) step = 1;
    else if (e.key === "ArrowUp" || (ctrl && (e.key === "p" || e.key === "k"))) step = -1;
    if (step !== 0) {
      e.preventDefault();
      setHighlight(stepHighlight(current, items.length, step));
    } else if (e.key === "Enter" && !e.nativeEvent.isComposing) {
      e.preventDefault();
      if (items[current]) run(items[current]);
    }
  };

  const optionId = (i: number) => `palette-item-${i}`;
  return (
    <div>
      <div className="flex items-center gap-2 border-b border-border px-4">
        <Search aria-hidden className="size-4 shrink-0 text-muted-text" />
        <input
          autoFocus
          value={text}
          onChange={(e) => {
            setText(e.target.value);
            setHighlight(0);
          }}
          onKeyDown={onKeyDown}
          placeholder="Type a command or search mail…"
          spellCheck={false}
          aria-label="Type a command or search mail"
          role="combobox"
          aria-expanded
          aria-controls="palette-list"
          aria-activedescendant={items.length ? optionId(current) : undefined}
          className="h-12 min-w-0 flex-1 bg-transparent text-control outline-none placeholder:text-faint"
        />
        <KeyHint keys="Escape" />
      </div>
      <div
        ref={listRef}
        id="palette-list"
        role="listbox"
        aria-label="Commands"
        className="scroll-thin max-h-[min(26rem,60vh)] overflow-y-auto p-1.5"
      >
        {items.length === 0 && <p className="px-3 py-6 text-center text-body text-muted-text">Nothing to do here</p>}
        {items.map((item, i) => (
          <PaletteRow
            key={itemKey(item)}
            id={optionId(i)}
            index={i}
            item={item}
            highlighted={i === current}
            onHover={() => setHighlight(i)}
            onRun={() => run(item)}
          />
        ))}
      </div>
    </div>
  );
}

interface RowProps {
  id: string;
  index: number;
  item: PaletteItem;
  highlighted: boolean;
  onHover: () => void;
  onRun: () => void;
}

function PaletteRow({ id, index, item, highlighted, onHover, onRun }: RowProps) {
  const heading = item.kind === "search" ? undefined : item.heading;
  return (
    <>
      {heading && (
        <div aria-hidden className="px-3 pt-2.5 pb-1 text-tiny font-medium text-muted-text">
          {heading}
        </div>
      )}
      <div
        id={id}
        role="option"
        aria-selected={highlighted}
        data-index={index}
        onMouseMove={highlighted ? undefined : onHover}
        onClick={onRun}
        className={cn(
          "flex h-9 cursor-pointer items-center gap-2.5 rounded-md px-3 text-body",
          highlighted && "bg-accent text-accent-foreground",
        )}
      >
        <RowContent item={item} />
      </div>
    </>
  );
}

function RowContent({ item }: { item: PaletteItem }) {
  if (item.kind === "command") {
    const { icon, title, shortcut } = item.command;
    return (
      <>
        <span aria-hidden className="flex size-4 shrink-0 items-center justify-center text-muted-text [&_svg]:size-4">
          {icon}
        </span>
        <span className="min-w-0 flex-1 truncate">{title}</span>
        {shortcut && <KeyHint keys={shortcut} />}
      </>
    );
  }
  if (item.kind === "search") {
    return (
      <>
        <Search aria-hidden className="size-4 shrink-0 text-muted-text" />
        <span className="min-w-0 flex-1 truncate">Search mail for “{item.query}”</span>
        <KeyHint keys="/" />
      </>
    );
  }
  const c = item.conversation;
  return (
    <>
      <Mail aria-hidden className="size-4 shrink-0 text-muted-text" />
      <span className={cn("w-[9rem] shrink-0 truncate", c.is_unread && "font-medium")}>{c.participants}</span>
      <span className="min-w-0 flex-1 truncate">
        {c.subject}
        <span className="text-muted-text"> — {c.snippet}</span>
      </span>
      {c.date && <span className="shrink-0 text-small text-muted-text">{formatListDate(c.date)}</span>}
    </>
  );
}
