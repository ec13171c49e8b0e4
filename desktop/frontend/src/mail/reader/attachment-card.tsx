"use client";

import { Download, FileText } from "lucide-react";
import { useState } from "react";
import { Spinner } from "@/components/ui/spinner";
import { Tooltip } from "@/components/ui/tooltip";
import { openAttachment, saveAttachment } from "@/lib/bridge/files";
import type { Attachment } from "@/lib/bridge/types";
import { errorText } from "@/lib/errors";
import { formatSize } from "@/lib/format";
import { useApp } from "@/state/app-context";
import { Button } from "@/components/ui/button";

export interface AttachmentCardProps {
  mailbox: string;
  messageId: string;
  attachment: Attachment;
}

export function AttachmentCard({ mailbox, messageId, attachment }: AttachmentCardProps) {
  const show = useApp((app) => app.show);
  const [opening, setOpening] = useState(false);
  const { index, filename } = attachment;

  const open = async () => {
    setOpening(true);
    try {
      await openAttachment(mailbox, messageId, index, filename);
    } catch (err) {
      show(errorText(err));
    } finally {
      setOpening(false);
    }
  };

  const save = async () => {
    try {
      const path = await saveAttachment(mailbox, messageId, index, filename);
      if (path) show(`Saved ${filename}`);
    } catch (err) {
      show(errorText(err));
    }
  };

  return (
    <div className="group relative flex w-[15rem] items-center rounded-lg border border-border bg-card">
      <Tooltip content="Open">
        <button
          type="button"
          onClick={() => void open()}
          aria-busy={opening}
          className="flex min-w-0 flex-1 items-center gap-2 rounded-lg px-3 py-2 text-left outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring/50"
        >
          {opening ? <Spinner className="shrink-0" /> : <FileText aria-hidden className="size-4 shrink-0" />}
          <span className="min-w-0 flex-1">
            <span className="block truncate text-ui font-medium">{filename}</span>
            <span className="block text-caption text-muted-text">{formatSize(attachment.size)}</span>
          </span>
        </button>
      </Tooltip>
      <Tooltip content="Save…">
        <Button
          variant="ghost"
          size="icon"
          aria-label="Save…"
          onClick={() => void save()}
          className="mr-1 size-7 shrink-0 text-muted-foreground opacity-0 group-hover:opacity-100 hover:text-muted-foreground focus-visible:opacity-100"
        >
          <Download aria-hidden className="size-4" />
        </Button>
      </Tooltip>
    </div>
  );
}
