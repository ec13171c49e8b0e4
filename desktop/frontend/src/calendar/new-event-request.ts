import { createStore } from "zustand/vanilla";

// The menu and the palette may ask for a new event before the Calendar tab is on screen; the tab takes the
// request when it mounts or while it is shown.
export const newEventRequest = createStore<{ pending: boolean }>(() => ({ pending: false }));

export function requestNewEvent() {
  newEventRequest.setState({ pending: true });
}

export function takeNewEventRequest(): boolean {
  if (!newEventRequest.getState().pending) return false;
  newEventRequest.setState({ pending: false });
  return true;
}
