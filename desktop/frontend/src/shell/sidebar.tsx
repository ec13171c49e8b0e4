"use client";

import { PenSquare } from "lucide-react";
import { Button } from "@/components/ui/button";
import { KeyHint } from "@/components/ui/key-hint";
import { Tooltip } from "@/components/ui/tooltip";
import { cn } from "@/lib/utils";
import { SidebarNav } from "@/mail/sidebar-nav";
import { AccountMenu } from "./account-menu";
import { useApp } from "@/state/app-context";
import type { Tab } from "@/state/types";

const TABS: { tab: Tab; label: string; hint: string }[] = [
  { tab: "mail", label: "Mail", hint: "mod+1" },
  { tab: "calendar", label: "Calendar", hint: "mod+2" },
  { tab: "search", label: "Search", hint: "/" },
];

export function Sidebar() {
  const compose = useApp((app) => app.compose);
  return (
    <aside className="flex h-full w-[15rem] shrink-0 flex-col border-r border-sidebar-border bg-sidebar text-sidebar-foreground">
      <div className="drag h-[52px] shrink-0" />
      <div className="flex flex-col gap-3 px-3">
        <Tooltip
          content={
            <>
              <span>Compose</span>
              <KeyHint keys="C" />
            </>
          }
        >
          <Button onClick={() => compose()} className="w-full justify-start rounded-lg">
            <PenSquare aria-hidden className="size-4" /> Compose
          </Button>
        </Tooltip>
        <TabSwitch />
      </div>
      <nav aria-label="Mailboxes" className="scroll-thin mt-3 min-h-0 flex-1 overflow-y-auto px-3">
        <SidebarNav />
      </nav>
      <div className="border-t border-sidebar-border p-2">
        <AccountMenu />
      </div>
    </aside>
  );
}

// The one part of the sidebar that follows the tab.
function TabSwitch() {
  const tab = useApp((app) => app.tab);
  const setTab = useApp((app) => app.setTab);
  const focusSearch = useApp((app) => app.focusSearch);
  return (
    <div role="tablist" aria-label="Views" className="grid grid-cols-3 gap-0.5 rounded-lg bg-sidebar-accent p-0.5">
      {TABS.map((t) => (
        <Tooltip
          key={t.tab}
          content={
            <>
              <span>{t.label}</span>
              <KeyHint keys={t.hint} />
            </>
          }
        >
          <button
            type="button"
            role="tab"
            aria-selected={tab === t.tab}
            onClick={() => (t.tab === "search" ? focusSearch() : setTab(t.tab))}
            className={cn(
              "h-7 rounded-md text-ui font-medium text-muted-text outline-none focus-visible:ring-2 focus-visible:ring-ring/50",
              tab === t.tab && "bg-background text-foreground shadow-sm",
            )}
          >
            {t.label}
          </button>
        </Tooltip>
      ))}
    </div>
  );
}
