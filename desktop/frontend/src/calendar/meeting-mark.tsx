import { Video } from "lucide-react";

export function MeetingMark({ size = 20 }: { size?: number }) {
  return (
    <span
      aria-hidden
      className="inline-flex shrink-0 items-center justify-center bg-brand text-white"
      style={{ width: size, height: size, borderRadius: size * 0.26 }}
    >
      <Video style={{ width: size * 0.6, height: size * 0.6 }} />
    </span>
  );
}
