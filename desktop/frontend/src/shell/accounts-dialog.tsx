"use client";

import { LogOut, Plus } from "lucide-react";
import { useState } from "react";
import { PersonAvatar } from "@/components/person-avatar";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogTitle } from "@/components/ui/dialog";
import type { Account } from "@/lib/bridge/types";
import { hostOf, WEBMAIL_URL } from "@/lib/settings";
import { accountName } from "./account-menu";
import { useApp } from "@/state/app-context";
import * as accountCalls from "./account-calls";

export function AccountsDialog() {
  const accounts = useApp((app) => app.state?.accounts) ?? [];
  const showingAccounts = useApp((app) => app.showingAccounts);
  const setShowingAccounts = useApp((app) => app.setShowingAccounts);
  const setAddingAccount = useApp((app) => app.setAddingAccount);
  const guarded = useApp((app) => app.guarded);
  const [leaving, setLeaving] = useState<Account | null>(null);

  const signOut = (account: Account) => {
    setLeaving(null);
    void guarded(() => accountCalls.signOut(account.id));
  };

  return (
    <>
      <Dialog open={showingAccounts} onOpenChange={(open) => setShowingAccounts(open)}>
        <DialogContent className="max-w-[28rem]">
          <DialogTitle>Accounts</DialogTitle>
          <DialogDescription>
            Labels, smart labels and account settings are on the web at {hostOf(WEBMAIL_URL)}.
          </DialogDescription>
          <ul className="mt-4 flex flex-col gap-1">
            {accounts.map((a) => (
              <li key={a.id} className="flex items-center gap-3 rounded-lg px-1 py-1.5">
                <PersonAvatar name={a.display_name} address={a.email} size={34} />
                <div className="min-w-0 flex-1">
                  <div className="selectable truncate text-body font-medium">{accountName(a)}</div>
                  <div className="truncate text-small text-muted-text">{hostOf(a.server_url)}</div>
                </div>
                <Button
                  variant="ghost"
                  size="sm"
                  className="text-now hover:text-now"
                  aria-label={`Sign out of ${a.email}`}
                  onClick={() => setLeaving(a)}
                >
                  <LogOut aria-hidden className="size-3.5" /> Sign out
                </Button>
              </li>
            ))}
          </ul>
          <DialogFooter className="justify-between">
            <Button
              variant="ghost"
              onClick={() => {
                setShowingAccounts(false);
                setAddingAccount(true);
              }}
            >
              <Plus aria-hidden className="size-4" /> Add account
            </Button>
            <Button onClick={() => setShowingAccounts(false)}>Done</Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>

      <Dialog open={leaving !== null} onOpenChange={(open) => !open && setLeaving(null)}>
        {leaving && (
          <DialogContent showClose={false} className="max-w-[24rem]">
            <DialogTitle>Sign out of {leaving.email}?</DialogTitle>
            <DialogDescription>Its mail stays on the server. You can sign in again any time.</DialogDescription>
            <DialogFooter>
              <Button variant="ghost" onClick={() => setLeaving(null)}>
                Cancel
              </Button>
              <Button variant="destructive" onClick={() => signOut(leaving)}>
                Sign out
              </Button>
            </DialogFooter>
          </DialogContent>
        )}
      </Dialog>
    </>
  );
}
