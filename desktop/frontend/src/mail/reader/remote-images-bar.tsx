"use client";

import { ImageOff } from "lucide-react";
import { Button } from "@/components/ui/button";
import { errorText } from "@/lib/errors";
import { alwaysShowImagesFrom, showImagesOnce } from "@/lib/mail/remote-images";
import { useApp } from "@/state/app-context";

export const REMOTE_IMAGES_TEXT = "Remote images are hidden to protect your privacy.";

export function alwaysShowTitle(sender: string): string {
  return `Always show from ${sender}`;
}

// Over a message whose remote pictures are held: show them this once, or always for this sender.
export function RemoteImagesBar({ messageId, sender }: { messageId: string; sender: string }) {
  const show = useApp((app) => app.show);
  return (
    <div
      role="group"
      aria-label="Remote images"
      className="mb-2 flex flex-wrap items-center gap-x-3 gap-y-1.5 rounded-lg border border-border bg-muted px-3 py-2 text-ui"
    >
      <ImageOff aria-hidden className="size-4 shrink-0 text-muted-text" />
      <span className="min-w-0 flex-1">{REMOTE_IMAGES_TEXT}</span>
      <span className="flex flex-wrap items-center gap-1.5">
        <Button size="sm" variant="outline" onClick={() => showImagesOnce([messageId])}>
          Show images
        </Button>
        {sender && (
          <Button
            size="sm"
            variant="ghost"
            onClick={() => alwaysShowImagesFrom(sender).catch((err: unknown) => show(errorText(err)))}
          >
            {alwaysShowTitle(sender)}
          </Button>
        )}
      </span>
    </div>
  );
}
