import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

interface Overlays {
  palette: boolean;
  shortcuts: boolean;
}

// Kept apart from the app's store: nothing else reads them, and the shell's table opens them from anywhere.
export const overlays = createStore<Overlays>()(() => ({ palette: false, shortcuts: false }));

export function useOverlay(name: keyof Overlays): boolean {
  return useStore(overlays, (o) => o[name]);
}

export function setOverlay(name: keyof Overlays, open: boolean) {
  overlays.setState({ [name]: open });
}
