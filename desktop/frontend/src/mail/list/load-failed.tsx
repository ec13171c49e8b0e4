import { RotateCw, TriangleAlert } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Spinner } from "@/components/ui/spinner";

// In place of the list when its first page could not be loaded.
export function LoadFailed({ text, retrying, onRetry }: { text: string; retrying: boolean; onRetry: () => void }) {
  return (
    <div className="flex flex-col items-center justify-center gap-3 px-6 py-16 text-center">
      <TriangleAlert aria-hidden strokeWidth={1.25} className="size-[2rem] text-now" />
      <p role="alert" className="max-w-[24rem] text-control">
        {text}
      </p>
      <Button variant="secondary" onClick={onRetry} disabled={retrying}>
        {retrying ? <Spinner className="size-3.5" /> : <RotateCw aria-hidden className="size-3.5" />}
        Try again
      </Button>
    </div>
  );
}
