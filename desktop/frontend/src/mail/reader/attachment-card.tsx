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
            <span className="block truncate text-[13px] font-medium">{filename}</span>
            <span className="block text-[11.5px] text-muted-text">{formatSize(attachment.size)}</span>
          </span>
        </button>
      </Tooltip>
      <Tooltip content="Save…">
        <button
          type="button"
          aria-label="Save…"
          onClick={() => void save()}
          className="mr-1 inline-flex size-7 shrink-0 items-center justify-center rounded-md text-muted-foreground opacity-0 outline-none group-hover:opacity-100 hover:bg-accent focus-visible:opacity-100 focus-visible:ring-2 focus-visible:ring-ring/50"
        >
          <Download aria-hidden className="size-4" />
        </button>
      </Tooltip>
    </div>
  );
}
