"use client";

import { X } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogTitle } from "@/components/ui/dialog";
import { IconButton } from "@/components/ui/icon-button";
import { Switch } from "@/components/ui/switch";
import { errorText } from "@/lib/errors";
import { askBeforeRemoteImages, stopShowingImagesFrom, useRemoteImageSettings } from "@/lib/mail/remote-images";
import { useApp } from "@/state/app-context";

export const ASK_TEXT = "Ask before showing remote images";

// The account's remote image settings: whether to ask, and the senders whose images always show.
export function RemoteImagesDialog({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }) {
  const account = useApp((app) => app.state?.current?.id);
  const show = useApp((app) => app.show);
  const settings = useRemoteImageSettings(account);
  const report = (err: unknown) => show(errorText(err));

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="max-w-[28rem]">
        <DialogTitle>Remote images</DialogTitle>
        <DialogDescription>
          Pictures a message loads from the web tell its sender when and where you read it.
        </DialogDescription>
        <label className="mt-4 flex items-center justify-between gap-3 text-body">
          <span>{ASK_TEXT}</span>
          <Switch
            checked={settings?.ask ?? true}
            disabled={!settings}
            onCheckedChange={(on) => askBeforeRemoteImages(on).catch(report)}
          />
        </label>
        <h3 className="mt-4 text-meta font-medium text-muted-text">Always show images from</h3>
        {settings && settings.senders.length > 0 ? (
          <ul aria-label="Senders whose images always show" className="mt-1 flex flex-col">
            {settings.senders.map((sender) => (
              <li key={sender} className="flex items-center gap-2 rounded-md py-0.5 pl-1">
                <span className="selectable min-w-0 flex-1 truncate text-body">{sender}</span>
                <IconButton label={`Remove ${sender}`} onClick={() => stopShowingImagesFrom(sender).catch(report)}>
                  <X />
                </IconButton>
              </li>
            ))}
          </ul>
        ) : (
          <p className="mt-1 text-ui text-muted-text">
            Nobody yet. “Always show from” above a message adds its sender.
          </p>
        )}
        <DialogFooter>
          <Button onClick={() => onOpenChange(false)}>Done</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
