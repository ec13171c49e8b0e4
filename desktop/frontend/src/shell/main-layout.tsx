"use client";

import { CalendarDays } from "lucide-react";
import { useEffect, useMemo } from "react";
import { EmptyState } from "@/components/empty-state";
import { TooltipProvider } from "@/components/ui/tooltip";
import { useShortcuts } from "@/hooks/use-shortcuts";
import { bridge } from "@/lib/bridge/bridge";
import { ComposerWindow } from "@/compose/composer-window";
import { useCommands } from "@/lib/commands";
import { MailTab } from "@/mail/mail-tab";
import { Palette } from "@/palette/palette";
import { ShortcutsSheet } from "@/palette/shortcuts-sheet";
import { SearchTab } from "@/search/search-tab";

import { AccountsDialog } from "./accounts-dialog";
import { useApp, useAppStore } from "./app-context";
import { runMenuWord, shellPaletteCommands, shellShortcuts } from "./shell-commands";
import { Sidebar } from "./sidebar";

// Reads nothing from the store: the menu, the keys and the palette act on it when used, so the layout and the
// sidebar under it are not rendered again by changes elsewhere.
export function MainLayout() {
  const store = useAppStore();

  useEffect(() => bridge().on("menu", (e) => runMenuWord(String(e.data), store.getState())), [store]);
  useShortcuts(useMemo(() => shellShortcuts(store.getState), [store]));
  useCommands(useMemo(() => shellPaletteCommands(store.getState), [store]));

  return (
    <TooltipProvider>
      <div className="flex h-full">
        <Sidebar />
        <MainArea />
        <AccountsDialog />
        <ComposerWindow />
        <ShortcutsSheet />
        <Palette />
      </div>
    </TooltipProvider>
  );
}

function MainArea() {
  const tab = useApp((app) => app.tab);
  return (
    <main className="flex min-w-0 flex-1 flex-col">
      {/* The Mail and Search tabs carry their own header strip. */}
      {tab === "calendar" && (
        <div className="drag flex h-[52px] shrink-0 items-center px-5">
          <h1 className="text-[15px] font-semibold">Calendar</h1>
        </div>
      )}
      <div className="min-h-0 flex-1 overflow-hidden" data-tab={tab}>
        {tab === "mail" && <MailTab />}
        {tab === "calendar" && <EmptyState icon={CalendarDays} title="Calendar" />}
        {tab === "search" && <SearchTab />}
      </div>
    </main>
  );
}
