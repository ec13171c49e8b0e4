"use client";

import { useRef } from "react";
import { Button } from "@/components/ui/button";
import {
  Dialog,
  DialogClose,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogTitle,
} from "@/components/ui/dialog";
import { markAllDoneQuestion } from "@/lib/mail/list-view";

export interface MarkAllDoneDialogProps {
  // The number of conversations asked about; none while closed.
  count: number | null;
  onConfirm: () => void;
  onClose: () => void;
}

export function MarkAllDoneDialog({ count, onConfirm, onClose }: MarkAllDoneDialogProps) {
  const confirm = useRef<HTMLButtonElement>(null);
  const question = markAllDoneQuestion(count ?? 0);
  return (
    <Dialog open={count !== null} onOpenChange={(open) => !open && onClose()}>
      {count !== null && (
        <DialogContent initialFocus={confirm} showClose={false}>
          <DialogTitle>Mark everything here done?</DialogTitle>
          <DialogDescription>{question.text}</DialogDescription>
          <DialogFooter>
            <DialogClose render={<Button variant="ghost" />}>Cancel</DialogClose>
            <Button
              ref={confirm}
              onClick={() => {
                onClose();
                onConfirm();
              }}
            >
              {question.confirm}
            </Button>
          </DialogFooter>
        </DialogContent>
      )}
    </Dialog>
  );
}
