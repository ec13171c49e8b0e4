"use client";

import { useEffect, useState } from "react";
import type { DirectoryEntry } from "@/lib/bridge/types";
import { mentionable } from "@/lib/discussions/people";
import { useApp } from "@/state/app-context";
import { directory } from "./directory";

const NOBODY: DirectoryEntry[] = [];

// The people a comment can mention, for the current account.
export function useMentionable(): DirectoryEntry[] {
  const me = useApp((app) => app.me);
  const userId = useApp((app) => app.user?.id ?? "");
  const [found, setFound] = useState<{ account: string; people: DirectoryEntry[] } | null>(null);
  useEffect(() => {
    let live = true;
    void directory.get(me).then((people) => {
      if (live) setFound({ account: me, people });
    });
    return () => {
      live = false;
    };
  }, [me]);
  return found?.account === me ? mentionable(found.people, userId) : NOBODY;
}
