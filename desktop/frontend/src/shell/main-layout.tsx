"use client";

import { EVENT } from "@/lib/bridge/generated";
import { useEffect, useLayoutEffect, useMemo, useState } from "react";
import { TooltipProvider } from "@/components/ui/tooltip";
import { useShortcuts } from "@/hooks/use-shortcuts";
import { bridge } from "@/lib/bridge/bridge";
import { deferred } from "@/components/deferred";
import { useCommands } from "@/lib/commands";
import { MailTab } from "@/mail/mail-tab";

import { useApp, useAppStore } from "@/state/app-context";
import { runMenuWord, shellPaletteCommands, shellShortcuts } from "./shell-commands";
import { Sidebar } from "./sidebar";

// What the first screen does not show is fetched when first wanted or once the page is idle.
const CalendarTab = deferred(() => import("@/calendar/calendar-tab").then((m) => m.CalendarTab));
const SearchTab = deferred(() => import("@/search/search-tab").then((m) => m.SearchTab));
const ComposerWindow = deferred(() => import("@/compose/composer-window").then((m) => m.ComposerWindow), {
  useWanted: () => useApp((app) => app.composing !== null),
});
const Palette = deferred(() => import("@/palette/palette").then((m) => m.Palette), {
  useWanted: () => useApp((app) => app.showingPalette),
});
const ShortcutsSheet = deferred(() => import("@/palette/shortcuts-sheet").then((m) => m.ShortcutsSheet), {
  useWanted: () => useApp((app) => app.showingShortcuts),
});
const AccountsDialog = deferred(() => import("./accounts-dialog").then((m) => m.AccountsDialog), {
  useWanted: () => useApp((app) => app.showingAccounts),
});

// Reads nothing from the store: the menu, the keys and the palette act on it when used, so the layout and the
// sidebar under it are not rendered again by changes elsewhere.
export function MainLayout() {
  const store = useAppStore();
  useLayoutEffect(() => {
    performance.mark("zem:layout-committed");
  }, []);

  useEffect(() => bridge().on(EVENT.menu, (e) => runMenuWord(String(e.data), store.getState())), [store]);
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

// The Calendar tab, once shown, stays in the page behind the other tabs (hidden and inert), so going back to it
// builds nothing and shows the week where it was left; it starts afresh for another account.
function MainArea() {
  const tab = useApp((app) => app.tab);
  const accountId = useApp((app) => app.state?.current?.id ?? "");
  const [calendarKept, setCalendarKept] = useState(false);
  if (tab === "calendar" && !calendarKept) setCalendarKept(true);
  return (
    <main className="flex min-w-0 flex-1 flex-col">
      {/* Each tab carries its own header strip. */}
      <div className="relative min-h-0 flex-1 overflow-hidden" data-tab={tab}>
        {tab === "mail" && <MailTab />}
        {calendarKept && (
          <div className={tab === "calendar" ? "h-full" : "invisible absolute inset-0"} inert={tab !== "calendar"}>
            <CalendarTab key={accountId} shown={tab === "calendar"} />
          </div>
        )}
        {tab === "search" && <SearchTab />}
      </div>
    </main>
  );
}
