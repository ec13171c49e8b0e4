export const LOADING_ROW_COUNT = 10;

export function loadingBarWidth(row: number): string {
  return `${40 + ((17 * row) % 40)}%`;
}

export function LoadingRows() {
  return (
    <div aria-hidden className="flex flex-col">
      {Array.from({ length: LOADING_ROW_COUNT }, (_, row) => (
        <div key={row} data-testid="loading-row" className="flex animate-pulse items-center gap-4 px-4 py-3">
          <div className="h-3 w-[9rem] shrink-0 rounded bg-muted" />
          <div className="h-3 rounded bg-muted" style={{ width: loadingBarWidth(row) }} />
          <div className="ml-auto h-3 w-[3rem] shrink-0 rounded bg-muted" />
        </div>
      ))}
    </div>
  );
}
