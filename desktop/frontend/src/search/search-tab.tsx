"use client";

import { Search, X } from "lucide-react";
import { type KeyboardEvent, useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { ConversationView } from "@/lib/bridge/types";
import { ConversationList } from "@/lib/mail/conversation-list";
import { pickSearch, type SearchItem, searchItems, stepSearchHighlight } from "@/lib/search/items";
import { ListView } from "@/mail/list/list-view";
import { Reader } from "@/mail/reader/reader";
import { useApp, useAppStore } from "@/state/app-context";
import type { SearchRequest } from "@/state/types";
import { SearchChips, SearchItems } from "./search-items";
import { appendSearchChip, completeSearch, useSearchData, useSuggestions } from "./use-search-data";
import { Button } from "@/components/ui/button";

// Rebuilt for every account and every new request, so nothing of an earlier search carries over.
export function SearchTab() {
  const accountId = useApp((app) => app.state?.current?.id);
  const request = useApp((app) => app.searchRequest);
  return <SearchView key={`${accountId}:${request?.key ?? 0}`} request={request} />;
}

function SearchView({ request }: { request: SearchRequest | null }) {
  const store = useAppStore();
  const thread = useApp((app) => app.searchThread);
  const setThread = useApp((app) => app.setSearchThread);
  const focusCount = useApp((app) => app.searchFocus);
  const field = useRef<HTMLInputElement>(null);
  const [text, setText] = useState(request?.query ?? "");
  const [submitted, setSubmitted] = useState<string | null>(request?.query ?? null);
  const [highlight, setHighlight] = useState(-1);
  const { recent, recordSearch, removeSearch, topContacts, chips } = useSearchData(request?.query);
  const suggesting = text !== "" && text !== submitted;
  const found = useSuggestions(text, suggesting);
  const suggestions = found?.text === text ? found : null;

  // Fresh suggestions put the highlight back on the field.
  const [seen, setSeen] = useState(suggestions);
  if (seen !== suggestions) {
    setSeen(suggestions);
    setHighlight(-1);
  }

  const items = useMemo(
    () =>
      searchItems({
        text,
        suggestions: suggestions?.people ?? [],
        operator: suggestions?.operator ?? "",
        topContacts,
        recent,
      }),
    [text, suggestions, topContacts, recent],
  );

  const results = useMemo(() => {
    if (submitted === null) return null;
    const given = request?.list;
    if (given?.view.kind === "search" && given.view.query === submitted) return given;
    return new ConversationList({ kind: "search", query: submitted });
  }, [submitted, request]);
  const shown = thread && results && thread.list === results ? thread : null;

  // Built without a request the field is where typing goes; later, every "/" or search command brings it back.
  const initialFocus = useRef(focusCount);
  useEffect(() => {
    if (!request) field.current?.focus();
    // Only the first render decides this.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  useEffect(() => {
    if (focusCount !== initialFocus.current && !store.getState().searchThread) field.current?.focus();
  }, [focusCount, store]);

  const submit = useCallback(
    (raw: string) => {
      const query = raw.trim();
      if (!query) return;
      recordSearch(query);
      setText(query);
      setSubmitted(query);
      setThread(null);
      field.current?.blur();
    },
    [recordSearch, setThread],
  );

  const pick = (item: SearchItem) => {
    const picked = pickSearch(item, text);
    if ("submit" in picked) return submit(picked.submit);
    const { text: typed, operator, address } = picked.complete;
    completeSearch(typed, operator, address).then(submit, () => undefined);
  };

  const clear = () => {
    setText("");
    setSubmitted(null);
    setThread(null);
    field.current?.focus();
  };

  const change = (next: string) => {
    setText(next);
    setHighlight(-1);
    if (next !== submitted) setSubmitted(null);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.nativeEvent.isComposing) return;
    if (e.key === "Enter") {
      e.preventDefault();
      const item = submitted === null ? items[highlight] : undefined;
      if (item) pick(item);
      else submit(text);
    } else if ((e.key === "ArrowDown" || e.key === "ArrowUp") && submitted === null) {
      e.preventDefault();
      setHighlight(stepSearchHighlight(highlight, items.length, e.key === "ArrowDown" ? 1 : -1));
    } else if (e.key === "Escape") {
      e.preventDefault();
      if (text) change("");
      else field.current?.blur();
    }
  };

  const appendChip = (chip: string) => {
    appendSearchChip(chip, text).then(
      (next) => {
        change(next);
        field.current?.focus();
      },
      () => undefined,
    );
  };

  const removeRecent = removeSearch;

  const open = useCallback(
    (conversation: ConversationView) => {
      if (!results) return;
      results.markReadLocally(conversation);
      setThread({ conversation, list: results, view: results.view });
    },
    [results, setThread],
  );
  const close = useCallback(() => setThread(null), [setThread]);

  return (
    <div className="relative flex h-full flex-col">
      <div className="drag flex h-[52px] shrink-0 items-center gap-2 px-5" inert={shown !== null}>
        <div className="flex h-9 min-w-0 flex-1 items-center gap-2 rounded-md border border-input px-3 focus-within:ring-2 focus-within:ring-ring/50">
          <Search aria-hidden className="size-4 shrink-0 text-muted-text" />
          <input
            ref={field}
            value={text}
            onChange={(e) => change(e.target.value)}
            onKeyDown={onKeyDown}
            placeholder="Search mail — from:, to:, has:attachment, is:unread"
            aria-label="Search mail"
            spellCheck={false}
            className="h-full min-w-0 flex-1 bg-transparent text-control outline-none placeholder:text-faint"
          />
          {text && (
            <Button
              variant="ghost"
              size="icon"
              aria-label="Clear"
              onClick={clear}
              className="size-6 rounded-sm text-muted-text hover:text-muted-text"
            >
              <X aria-hidden className="size-3.5" />
            </Button>
          )}
        </div>
      </div>
      <div className="relative min-h-0 flex-1">
        {results && submitted !== null ? (
          <>
            <div className={shown ? "invisible absolute inset-0" : "absolute inset-0"} inert={shown !== null}>
              <ListView
                list={results}
                view={results.view}
                header={<h1 className="truncate text-lead font-semibold">Results for “{submitted}”</h1>}
                onOpen={open}
                active={shown === null}
                openedId={shown?.conversation.id}
              />
            </div>
            {shown && (
              <div className="absolute inset-0 bg-background">
                <Reader thread={shown} onClose={close} onOpen={open} />
              </div>
            )}
          </>
        ) : (
          <div className="scroll-thin h-full overflow-y-auto px-5 pb-5">
            {!text && <SearchChips chips={chips} onPick={appendChip} />}
            <SearchItems
              items={items}
              highlight={highlight}
              onHover={setHighlight}
              onPick={pick}
              onRemove={removeRecent}
            />
          </div>
        )}
      </div>
    </div>
  );
}
