import { useEffect } from "react";
import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";
import { api } from "@/lib/bridge/api";
import type { RemoteImageSettings } from "@/lib/bridge/types";

// Which messages show their remote images: the account's settings (kept by the back end), the messages the
// user showed this time, and the messages now holding some back, for the bar's commands.
export interface RemoteImagesState {
  // The account the settings belong to; empty before any was loaded.
  account: string;
  // None while loading: every picture waits meanwhile.
  settings: RemoteImageSettings | null;
  shown: ReadonlySet<string>;
  // Message id → its sender's address, for each message whose bar is on screen, in the order they appeared.
  held: ReadonlyMap<string, string>;
}

export type RemoteDecision = "show" | "hold" | "unknown";

const DEFAULTS: RemoteImageSettings = { ask: true, senders: [] };

export const remoteImages = createStore<RemoteImagesState>(() => ({
  account: "",
  settings: null,
  shown: new Set(),
  held: new Map(),
}));

export function senderKey(address: string): string {
  return address.trim().toLowerCase();
}

export function remoteDecision(state: RemoteImagesState, messageId: string, sender: string): RemoteDecision {
  if (state.shown.has(messageId)) return "show";
  const settings = state.settings;
  if (!settings) return "unknown";
  if (!settings.ask) return "show";
  const key = senderKey(sender);
  return key !== "" && settings.senders.includes(key) ? "show" : "hold";
}

let loading: { account: string; promise: Promise<void> } | null = null;
// An account whose last load failed: its stand-in defaults are not kept, the next showing asks again.
let failedFor: string | null = null;

// Loads the account's settings once; a new account starts over with nothing shown.
export function loadRemoteImages(account: string): Promise<void> {
  if (loading?.account === account) return loading.promise;
  const state = remoteImages.getState();
  if (state.account === account && state.settings && failedFor !== account) return Promise.resolve();
  if (state.account !== account) remoteImages.setState({ account, settings: null, shown: new Set(), held: new Map() });
  const promise = api.RemoteImages().then(
    (settings) => {
      failedFor = null;
      settle(account, settings);
    },
    // Without the settings, pictures wait: the bar still lets the user show them.
    () => {
      failedFor = account;
      settle(account, DEFAULTS);
    },
  );
  loading = { account, promise };
  return promise;
}

function settle(account: string, settings: RemoteImageSettings | null) {
  if (loading?.account === account) loading = null;
  if (remoteImages.getState().account !== account) return;
  remoteImages.setState({ settings: settings ?? DEFAULTS });
}

export function showImagesOnce(messageIds: readonly string[]) {
  const shown = new Set(remoteImages.getState().shown);
  for (const id of messageIds) shown.add(id);
  remoteImages.setState({ shown });
}

// Each change answers with the whole settings; the answer replaces what is shown.
async function change(run: () => Promise<RemoteImageSettings>) {
  const account = remoteImages.getState().account;
  const settings = await run();
  if (remoteImages.getState().account === account) remoteImages.setState({ settings });
}

export function alwaysShowImagesFrom(sender: string): Promise<void> {
  return change(() => api.AllowRemoteImages(senderKey(sender)));
}

export function stopShowingImagesFrom(sender: string): Promise<void> {
  return change(() => api.DisallowRemoteImages(sender));
}

export function askBeforeRemoteImages(ask: boolean): Promise<void> {
  return change(() => api.AskBeforeRemoteImages(ask));
}

export function setHeld(messageId: string, sender: string, held: boolean) {
  const current = remoteImages.getState().held;
  if (held === current.has(messageId) && (!held || current.get(messageId) === sender)) return;
  const next = new Map(current);
  if (held) next.set(messageId, sender);
  else next.delete(messageId);
  remoteImages.setState({ held: next });
}

export function useRemoteImages<T>(select: (state: RemoteImagesState) => T): T {
  return useStore(remoteImages, select);
}

// The settings of the account in use, loaded when it changes.
export function useRemoteImageSettings(account: string | undefined) {
  useEffect(() => {
    if (account) void loadRemoteImages(account);
  }, [account]);
  return useRemoteImages((s) => (s.account === account ? s.settings : null));
}
