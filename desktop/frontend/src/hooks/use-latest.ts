import { type RefObject, useRef } from "react";

// A ref that always holds the value of the latest render, for listeners subscribed once that must see
// what is on screen now rather than what was there when they subscribed.
export function useLatest<T>(value: T): RefObject<T> {
  const ref = useRef(value);
  ref.current = value;
  return ref;
}
