"use client";

import { CalendarDays, Inbox, Search } from "lucide-react";
import { useEffect, useMemo, useRef } from "react";
import { EmptyState } from "@/components/empty-state";
import { bridge } from "@/lib/bridge/bridge";
import { type Command, useCommands } from "@/lib/commands";
import { TooltipProvider } from "@/components/ui/tooltip";
import { useShortcuts } from "@/hooks/use-shortcuts";
import { AccountsDialog } from "./accounts-dialog";
import { type AppContextValue, useApp } from "./app-context";
import { Sidebar } from "./sidebar";
import type { MailView } from "./types";

export function dialogOpen(doc: Document = document): boolean {
  return [...doc.querySelectorAll('[role="dialog"], [role="alertdialog"]')].some(
    (el) => !el.hasAttribute("data-closed") && el.getAttribute("data-state") !== "closed",
  );
}

export function runMenuCommand(word: string, app: AppContextValue) {
  switch (word) {
    case "compose":
      app.compose();
      break;
    case "new-event":
      app.setTab("calendar");
      app.setCreatingEvent(true);
      break;
    case "mail":
      app.setTab("mail");
      break;
    case "calendar":
      app.setTab("calendar");
      break;
    case "search":
      app.focusSearch();
      break;
    case "palette":
      if (!dialogOpen()) app.setShowingPalette(true);
      break;
    case "reload":
      app.reload();
      break;
    case "shortcuts":
      app.setShowingShortcuts(true);
      break;
  }
}

export function mailViewTitle(view: MailView): string {
  switch (view.kind) {
    case "inbox":
      return "Inbox";
    case "label":
      return view.name;
    case "folder":
      return view.name === "INBOX" ? "Inbox" : view.name;
    case "search":
      return view.title || view.query;
    case "reminders":
      return "Reminders";
    case "scheduled":
      return "Scheduled";
  }
}

export function MainLayout() {
  const app = useApp();
  const latest = useRef(app);
  latest.current = app;

  useEffect(() => bridge().on("menu", (e) => runMenuCommand(String(e.data), latest.current)), []);

  useShortcuts({
    c: () => app.compose(),
    "/": () => app.focusSearch(),
    "?": () => app.setShowingShortcuts(true),
    "mod+1": () => app.setTab("mail"),
    "mod+2": () => app.setTab("calendar"),
    "mod+k": () => {
      if (!dialogOpen()) app.setShowingPalette(true);
    },
  });

  const { compose, focusSearch, setTab, setCreatingEvent, reload, setShowingShortcuts } = app;
  const commands = useMemo<Command[]>(
    () => [
      {
        id: "compose",
        title: "Compose",
        group: "Anywhere",
        shortcut: "C",
        keywords: "new message write",
        run: () => compose(),
      },
      { id: "search", title: "Search mail", group: "Anywhere", shortcut: "/", keywords: "find", run: focusSearch },
      { id: "tab-mail", title: "Mail", group: "Go to", shortcut: "⌘1", run: () => setTab("mail") },
      { id: "tab-calendar", title: "Calendar", group: "Go to", shortcut: "⌘2", run: () => setTab("calendar") },
      {
        id: "new-event",
        title: "New event",
        group: "Anywhere",
        shortcut: "⇧⌘E",
        keywords: "meeting calendar create",
        run: () => {
          setTab("calendar");
          setCreatingEvent(true);
        },
      },
      { id: "reload", title: "Reload", group: "Anywhere", shortcut: "⌘R", keywords: "refresh sync", run: reload },
      {
        id: "shortcuts",
        title: "Keyboard shortcuts",
        group: "Anywhere",
        shortcut: "?",
        keywords: "help keys",
        run: () => setShowingShortcuts(true),
      },
    ],
    [compose, focusSearch, setTab, setCreatingEvent, reload, setShowingShortcuts],
  );
  useCommands(commands);

  return (
    <TooltipProvider>
      <div className="flex h-full">
        <Sidebar />
        <main className="flex min-w-0 flex-1 flex-col">
          <div className="drag flex h-[52px] shrink-0 items-center px-5">
            <h1 className="text-[15px] font-semibold">
              {app.tab === "mail" ? mailViewTitle(app.mailView) : app.tab === "calendar" ? "Calendar" : "Search"}
            </h1>
          </div>
          <div className="min-h-0 flex-1 overflow-hidden" data-tab={app.tab}>
            {app.tab === "mail" && <EmptyState icon={Inbox} title={mailViewTitle(app.mailView)} />}
            {app.tab === "calendar" && <EmptyState icon={CalendarDays} title="Calendar" />}
            {app.tab === "search" && <EmptyState key={app.state?.current?.id} icon={Search} title="Search" />}
          </div>
        </main>
        <AccountsDialog />
      </div>
    </TooltipProvider>
  );
}
