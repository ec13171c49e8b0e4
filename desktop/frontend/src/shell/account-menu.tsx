"use client";

import { Check, ChevronsUpDown, ImageOff, Plus, Settings } from "lucide-react";
import { useMemo, useState } from "react";
import { PersonAvatar } from "@/components/person-avatar";
import { Menu, MenuContent, MenuItem, MenuSeparator, MenuTrigger } from "@/components/ui/menu";
import type { Account } from "@/lib/bridge/types";
import { type Command, useCommands } from "@/lib/commands";
import { useApp } from "@/state/app-context";
import { switchAccount } from "./account-calls";
import { RemoteImagesDialog } from "./remote-images-dialog";

export function accountName(account: Pick<Account, "email" | "display_name">): string {
  const name = account.display_name?.trim();
  return name ? name : account.email;
}

export function AccountMenu() {
  const state = useApp((app) => app.state);
  const user = useApp((app) => app.user);
  const guarded = useApp((app) => app.guarded);
  const setAddingAccount = useApp((app) => app.setAddingAccount);
  const setShowingAccounts = useApp((app) => app.setShowingAccounts);
  const current = state?.current ?? null;
  const accounts = useMemo(() => state?.accounts ?? [], [state]);
  const [imageSettings, setImageSettings] = useState(false);

  const switchTo = (id: string) => void guarded(() => switchAccount(id));

  const commands = useMemo<Command[]>(
    () => [
      ...accounts
        .filter((a) => a.id !== current?.id)
        .map<Command>((a) => ({
          id: `account:${a.id}`,
          title: `Switch to ${a.email}`,
          group: "Accounts",
          keywords: "account",
          run: () => void guarded(() => switchAccount(a.id)),
        })),
      { id: "add-account", title: "Add account", group: "Accounts", run: () => setAddingAccount(true) },
      {
        id: "accounts",
        title: "Accounts…",
        group: "Accounts",
        keywords: "sign out",
        run: () => setShowingAccounts(true),
      },
      {
        id: "remote-images",
        title: "Remote images…",
        group: "Accounts",
        keywords: "pictures privacy tracking settings senders",
        run: () => setImageSettings(true),
      },
    ],
    [accounts, current?.id, guarded, setAddingAccount, setShowingAccounts],
  );
  useCommands(commands, current !== null);

  if (!current) return null;
  const displayName = (user?.display_name ?? current.display_name ?? "").trim();

  return (
    <>
      <Menu>
        <MenuTrigger
          aria-label="Account"
          className="flex w-full items-center gap-2 rounded-lg px-2 py-1.5 text-left outline-none hover:bg-sidebar-accent focus-visible:ring-2 focus-visible:ring-ring/50 data-[popup-open]:bg-sidebar-accent"
        >
          <PersonAvatar name={displayName} address={current.email} size={28} />
          <span className="min-w-0 flex-1">
            <span className="block truncate text-body font-medium">{displayName || current.email}</span>
            {displayName && <span className="block truncate text-small text-muted-text">{current.email}</span>}
          </span>
          <ChevronsUpDown aria-hidden className="size-4 shrink-0 text-muted-foreground" />
        </MenuTrigger>
        <MenuContent side="top" className="w-[16rem]">
          {accounts.map((a) => (
            <MenuItem key={a.id} onClick={() => switchTo(a.id)}>
              <PersonAvatar name={a.display_name} address={a.email} size={22} />
              <span className="min-w-0 flex-1 truncate">{a.email}</span>
              {a.id === current.id && <Check aria-label="Current account" className="text-brand" />}
            </MenuItem>
          ))}
          <MenuSeparator />
          <MenuItem onClick={() => setAddingAccount(true)}>
            <Plus aria-hidden /> Add account
          </MenuItem>
          <MenuItem onClick={() => setShowingAccounts(true)}>
            <Settings aria-hidden /> Accounts…
          </MenuItem>
          <MenuItem onClick={() => setImageSettings(true)}>
            <ImageOff aria-hidden /> Remote images…
          </MenuItem>
        </MenuContent>
      </Menu>
      <RemoteImagesDialog open={imageSettings} onOpenChange={setImageSettings} />
    </>
  );
}
