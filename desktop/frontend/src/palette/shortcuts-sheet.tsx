"use client";

import { Dialog, DialogContent, DialogTitle } from "@/components/ui/dialog";
import { KeyHint } from "@/components/ui/key-hint";
import { SHORTCUT_SHEET } from "@/lib/palette/shortcut-sheet";
import { useApp } from "@/state/app-context";

export function ShortcutsSheet() {
  const open = useApp((app) => app.showingShortcuts);
  const setOpen = useApp((app) => app.setShowingShortcuts);
  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogContent className="max-w-[42rem]" aria-describedby={undefined}>
        <DialogTitle>Keyboard shortcuts</DialogTitle>
        <div className="mt-4 grid grid-cols-2 gap-x-8 gap-y-5">
          {SHORTCUT_SHEET.map((group) => (
            <section key={group.title} aria-label={group.title}>
              <h3 className="mb-1.5 text-small font-medium text-muted-text">{group.title}</h3>
              <dl className="space-y-1">
                {group.rows.map(([keys, action]) => (
                  <div key={`${keys.join(" ")} ${action}`} className="flex items-center justify-between gap-3 text-ui">
                    <dt>{action}</dt>
                    <dd>
                      <KeyHint keys={keys} />
                    </dd>
                  </div>
                ))}
              </dl>
            </section>
          ))}
        </div>
      </DialogContent>
    </Dialog>
  );
}
