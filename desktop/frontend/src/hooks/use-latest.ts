import { type RefObject, useLayoutEffect, useRef } from "react";

// A ref that holds the value of the latest committed render, for listeners subscribed once that must see
// what is on screen now rather than what was there when they subscribed. Written in a layout effect, so it
// is current before the frame is painted and before any listener can run.
export function useLatest<T>(value: T): RefObject<T> {
  const ref = useRef(value);
  useLayoutEffect(() => {
    ref.current = value;
  });
  return ref;
}
