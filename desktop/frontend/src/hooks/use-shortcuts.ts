import { useEffect, useState } from "react";
import { useLatest } from "./use-latest";

export type ShortcutMap = Record<string, (e: KeyboardEvent) => void>;

interface Registration {
  order: number;
  enabled: boolean;
  map: () => ShortcutMap;
}

// Hooks are ordered by when their component first rendered: parents render before their children and a
// view mounted later renders after the views already on screen, so the highest order is the innermost.
let renderOrder = 0;
const registrations = new Set<Registration>();
let listening = false;

function isTextTarget(el: Element | null): boolean {
  if (!el) return false;
  if (el instanceof HTMLTextAreaElement || el instanceof HTMLSelectElement) return true;
  if (el instanceof HTMLInputElement) {
    const nonText = ["button", "checkbox", "radio", "submit", "reset", "range", "color", "file", "image"];
    return !nonText.includes(el.type);
  }
  if (el instanceof HTMLElement && el.isContentEditable) return true;
  return el.closest('[contenteditable]:not([contenteditable="false"])') !== null;
}

export function overlayOpen(doc: Document = document): boolean {
  return doc.querySelector('[role="dialog"], [role="alertdialog"], [role="menu"], [role="listbox"]') !== null;
}

// Whether a dialog is open, for the palette: a dialog still fading out after it closed is marked
// `data-closed` and no longer counts, and menus and list boxes never do.
export function dialogOpen(doc: Document = document): boolean {
  return doc.querySelector('[role="dialog"]:not([data-closed]), [role="alertdialog"]:not([data-closed])') !== null;
}

export function keyName(e: KeyboardEvent): string {
  const mod = e.ctrlKey || e.metaKey;
  let name = "";
  if (mod) name += "mod+";
  if (e.shiftKey && e.key.length > 1) name += "shift+";
  return name + e.key;
}

function onKeyDown(e: KeyboardEvent) {
  if (e.defaultPrevented || e.isComposing || e.keyCode === 229) return;
  const mod = e.ctrlKey || e.metaKey;
  if (!mod) {
    const active = document.activeElement;
    const target = e.target instanceof Element ? e.target : null;
    if (isTextTarget(active) || isTextTarget(target) || overlayOpen()) return;
  }
  if (e.altKey) return;
  const name = keyName(e);
  const ordered = [...registrations].filter((r) => r.enabled).sort((a, b) => b.order - a.order);
  for (const r of ordered) {
    const map = r.map();
    const action = map[name] ?? map[name.toLowerCase()];
    if (action) {
      e.preventDefault();
      action(e);
      return;
    }
  }
}

function ensureListening() {
  if (listening || typeof window === "undefined") return;
  listening = true;
  window.addEventListener("keydown", onKeyDown);
}

export function useShortcuts(map: ShortcutMap, enabled = true) {
  const [order] = useState(() => ++renderOrder);
  const latest = useLatest(map);

  useEffect(() => {
    if (!enabled) return;
    const registration: Registration = { order, enabled: true, map: () => latest.current };
    registrations.add(registration);
    ensureListening();
    return () => {
      registrations.delete(registration);
    };
  }, [order, enabled, latest]);
}
