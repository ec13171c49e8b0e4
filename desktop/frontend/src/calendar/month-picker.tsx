"use client";

import { ChevronLeft, ChevronRight } from "lucide-react";
import { memo, useCallback, useMemo, useState } from "react";
import { IconButton } from "@/components/ui/icon-button";
import { monthGrid, sameDay } from "@/lib/calendar/days";
import { cn } from "@/lib/utils";

const monthTitle = new Intl.DateTimeFormat(undefined, { month: "long", year: "numeric" });
const fullDate = new Intl.DateTimeFormat(undefined, {
  weekday: "long",
  month: "long",
  day: "numeric",
  year: "numeric",
});
const narrowDay = new Intl.DateTimeFormat(undefined, { weekday: "narrow" });

export interface MonthPickerProps {
  selected: Date;
  visible: readonly Date[];
  today: Date;
  hasEvents: (day: Date) => boolean;
  onSelect: (day: Date) => void;
}

// Rendered again when the span, the selection or the loaded events change; its paging buttons only when the
// month does.
export const MonthPicker = memo(function MonthPicker({
  selected,
  visible,
  today,
  hasEvents,
  onSelect,
}: MonthPickerProps) {
  // The shown month follows the selected day but pages on its own until the next choice.
  const [paged, setPaged] = useState<Date | null>(null);
  const [shownFor, setShownFor] = useState(selected.getTime());
  if (shownFor !== selected.getTime()) {
    setShownFor(selected.getTime());
    setPaged(null);
  }
  const monthTime = (paged ?? new Date(selected.getFullYear(), selected.getMonth(), 1)).getTime();
  const month = useMemo(() => new Date(monthTime), [monthTime]);
  const page = useCallback((by: number) => setPaged(new Date(month.getFullYear(), month.getMonth() + by, 1)), [month]);
  const grid = useMemo(() => monthGrid(month), [month]);
  const weekdays = grid.slice(0, 7);
  const band = visible.length > 1;
  const inBand = (day: Date) => band && visible.some((v) => sameDay(v, day));

  return (
    <div className="px-3" aria-label="Month">
      <MonthHeading month={month} onPage={page} />
      <div className="grid grid-cols-7 text-center text-tiny text-muted-text" aria-hidden>
        {weekdays.map((d) => (
          <span key={d.getDay()} className="py-1">
            {narrowDay.format(d)}
          </span>
        ))}
      </div>
      <div className="grid grid-cols-7 gap-y-0.5 text-center text-small">
        {grid.map((day, i) => {
          const isSelected = sameDay(day, selected);
          const isToday = sameDay(day, today);
          const shaded = inBand(day);
          const startsBand = shaded && (i % 7 === 0 || !inBand(grid[i - 1]));
          const endsBand = shaded && (i % 7 === 6 || !inBand(grid[i + 1]));
          return (
            <div
              key={day.getTime()}
              className={cn(
                "flex justify-center py-px",
                shaded && "bg-brand-soft",
                startsBand && "rounded-l-full",
                endsBand && "rounded-r-full",
              )}
            >
              <button
                type="button"
                aria-label={fullDate.format(day)}
                aria-pressed={isSelected}
                onClick={() => onSelect(day)}
                className={cn(
                  "relative flex size-7 items-center justify-center rounded-full outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring/50",
                  day.getMonth() !== month.getMonth() && "text-muted-text",
                  isToday && "font-semibold text-brand",
                  isSelected && "bg-primary text-primary-foreground hover:bg-primary",
                )}
              >
                {day.getDate()}
                {!isSelected && hasEvents(day) && (
                  <span className="absolute bottom-0.5 size-1 rounded-full bg-current opacity-60" aria-hidden />
                )}
              </button>
            </div>
          );
        })}
      </div>
    </div>
  );
});

const MonthHeading = memo(function MonthHeading({ month, onPage }: { month: Date; onPage: (by: number) => void }) {
  return (
    <div className="flex items-center justify-between pb-1">
      <span className="pl-1 text-ui font-semibold">{monthTitle.format(month)}</span>
      <div className="flex">
        <IconButton label="Previous month" onClick={() => onPage(-1)}>
          <ChevronLeft />
        </IconButton>
        <IconButton label="Next month" onClick={() => onPage(1)}>
          <ChevronRight />
        </IconButton>
      </div>
    </div>
  );
});
