"use client";

import { Check } from "lucide-react";
import { useRef, useState } from "react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogTitle } from "@/components/ui/dialog";
import { inputClass } from "@/components/ui/field-classes";
import type { MailLabel } from "@/lib/bridge/types";
import { resolveColor } from "@/lib/colors";
import { errorText } from "@/lib/errors";
import { applyLabelChoice } from "@/lib/mail/apply-labels";
import { labelEntries, labelsChanged, toggleLabel } from "@/lib/mail/labels-choice";
import { cn } from "@/lib/utils";
import { useApp } from "@/state/app-context";

export interface LabelsDialogProps {
  open: boolean;
  messageIds: string[];
  labelIds: string[];
  onSaved: () => void;
  onClose: () => void;
}

export function LabelsDialog({ open, onClose, ...body }: LabelsDialogProps) {
  const filter = useRef<HTMLInputElement>(null);
  return (
    <Dialog open={open} onOpenChange={(next) => !next && onClose()}>
      {open && (
        <DialogContent className="max-w-[22rem] p-0" initialFocus={filter}>
          <DialogTitle className="px-4 pt-4 pb-2">Labels</DialogTitle>
          <LabelsBody {...body} filterRef={filter} onClose={onClose} />
        </DialogContent>
      )}
    </Dialog>
  );
}

// Mounted afresh at every opening, so the choice starts from the labels the messages have now.
function LabelsBody({
  messageIds,
  labelIds,
  onSaved,
  onClose,
  filterRef,
}: Omit<LabelsDialogProps, "open"> & { filterRef: React.RefObject<HTMLInputElement | null> }) {
  const plainLabels = useApp((app) => app.plainLabels);
  const splits = useApp((app) => app.splits);
  const show = useApp((app) => app.show);
  const refreshMeta = useApp((app) => app.refreshMeta);
  const [start] = useState(labelIds);
  const [choice, setChoice] = useState(labelIds);
  const [filter, setFilter] = useState("");
  const [saving, setSaving] = useState(false);

  const entries = labelEntries(plainLabels, splits, filter);
  const changed = labelsChanged(start, choice);
  const canSave = changed && !saving;
  const none = plainLabels.length === 0 && splits.length === 0;

  const save = async () => {
    if (!canSave) return;
    setSaving(true);
    try {
      await applyLabelChoice(messageIds, start, choice);
    } catch (err) {
      show(errorText(err));
      setSaving(false);
      return;
    }
    refreshMeta();
    onSaved();
    onClose();
  };

  return (
    <div className="pb-3">
      <div className="px-4">
        <input
          ref={filterRef}
          aria-label="Filter labels"
          placeholder="Filter labels"
          value={filter}
          onChange={(e) => setFilter(e.target.value)}
          onKeyDown={(e) => {
            if (e.key !== "Enter") return;
            e.preventDefault();
            if (e.ctrlKey || e.metaKey) void save();
            else if (entries.length === 1) setChoice((now) => toggleLabel(now, entries[0].id));
          }}
          className={inputClass}
        />
      </div>
      <ul aria-label="Labels" className="scroll-thin mt-2 max-h-[18rem] overflow-y-auto px-2">
        {none && (
          <li className="px-2 py-3 text-ui text-muted-text">
            No labels yet. Make them on the web, in Settings → Labels.
          </li>
        )}
        {entries.map((label) => (
          <li key={label.id}>
            <LabelEntry
              label={label}
              chosen={choice.includes(label.id)}
              onToggle={() => setChoice((now) => toggleLabel(now, label.id))}
            />
          </li>
        ))}
      </ul>
      <div className="mt-3 flex justify-end gap-2 px-4">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={!canSave} onClick={() => void save()}>
          Save
        </Button>
      </div>
    </div>
  );
}

function LabelEntry({ label, chosen, onToggle }: { label: MailLabel; chosen: boolean; onToggle: () => void }) {
  const color = resolveColor(label.color);
  return (
    <button
      type="button"
      aria-pressed={chosen}
      onClick={onToggle}
      className="flex h-8 w-full items-center gap-2.5 rounded-md px-2 text-left text-body outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring/50"
    >
      <span
        aria-hidden
        style={color ? { background: color } : undefined}
        className={cn("size-2 shrink-0 rounded-full", !color && "bg-faint/40")}
      />
      <span className="min-w-0 flex-1 truncate">{label.name}</span>
      {label.query && <span className="text-caption text-muted-text">split</span>}
      {chosen && <Check aria-hidden className="size-4 text-brand" />}
    </button>
  );
}
