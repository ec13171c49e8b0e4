"use client";

import type { LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import { EmptyState } from "@/components/empty-state";
import { LoadingRows } from "@/components/loading-rows";
import { IconButton } from "@/components/ui/icon-button";

export interface PendingRow {
  id: string;
  who: string;
  subject: string;
  detail?: ReactNode;
  when: ReactNode;
  // The hover button calling the item off, where it can be.
  cancel?: { label: string; icon: LucideIcon; run: () => void };
}

export interface PendingPageProps {
  title: string;
  rows: readonly PendingRow[];
  loaded: boolean;
  error: string;
  empty: { icon: LucideIcon; title: string; text: string };
}

// Reminders and scheduled sends: items waiting for a time, each of which can be called off.
export function PendingPage({ title, rows, loaded, error, empty }: PendingPageProps) {
  return (
    <div className="flex h-full min-h-0 flex-col">
      <div className="drag flex h-[52px] shrink-0 items-center px-5">
        <h1 className="text-lead font-semibold">{title}</h1>
      </div>
      {error && (
        <div role="alert" className="shrink-0 bg-now/10 px-5 py-2 text-ui text-now">
          {error}
        </div>
      )}
      {!loaded ? (
        <LoadingRows />
      ) : rows.length === 0 ? (
        <EmptyState icon={empty.icon} title={empty.title} message={empty.text} />
      ) : (
        <ul aria-label={title} className="scroll-thin min-h-0 flex-1 overflow-y-auto">
          {rows.map((row) => (
            <PendingItem key={row.id} row={row} />
          ))}
        </ul>
      )}
    </div>
  );
}

function PendingItem({ row }: { row: PendingRow }) {
  const Cancel = row.cancel?.icon;
  return (
    <li className="group flex items-center gap-3 px-5 py-2 text-body hover:bg-accent">
      <span className="w-[12rem] shrink-0 truncate font-medium">{row.who}</span>
      <span className="flex min-w-0 flex-1 flex-col">
        <span className="truncate">{row.subject}</span>
        {row.detail}
      </span>
      <span className="shrink-0 text-meta tabular-nums">{row.when}</span>
      {row.cancel && Cancel && (
        <span className="w-8 shrink-0">
          {/* Transparent rather than absent, so the keyboard can still reach it. */}
          <span className="inline-flex opacity-0 group-focus-within:opacity-100 group-hover:opacity-100">
            <IconButton label={row.cancel.label} onClick={row.cancel.run}>
              <Cancel />
            </IconButton>
          </span>
        </span>
      )}
    </li>
  );
}
