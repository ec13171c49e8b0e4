// Pictures and person records shared by every avatar and card on the page, so one address is asked
// for once at a time and every view of it updates together.
import { api } from "./bridge/api";
import type { Person } from "./bridge/types";

export const FRESH_MS = 600_000;

interface Entry<T> {
  value: T;
  at: number;
}

const photos = new Map<string, Entry<string>>();
const people = new Map<string, Entry<Person | null>>();
const inFlight = new Set<string>();
const personRequests = new Map<string, Promise<Person | null>>();
const listeners = new Set<() => void>();
let version = 0;

export function cacheKey(me: string, address: string): string {
  return `${me.toLowerCase()}|${address.toLowerCase()}`;
}

function notify() {
  version++;
  for (const l of [...listeners]) l();
}

export function subscribePictures(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function picturesVersion(): number {
  return version;
}

function isFresh(entry: Entry<unknown> | undefined, now: number): boolean {
  return !!entry && now - entry.at < FRESH_MS;
}

export function cachedPhoto(me: string, address: string): string {
  return photos.get(cacheKey(me, address))?.value ?? "";
}

export function photoStamp(me: string, address: string): number | undefined {
  return photos.get(cacheKey(me, address))?.at;
}

export function cachedPerson(me: string, address: string): Person | null | undefined {
  return people.get(cacheKey(me, address))?.value;
}

export function ensurePhoto(me: string, address: string, now: number = Date.now()): void {
  if (!address) return;
  const key = cacheKey(me, address);
  if (isFresh(photos.get(key), now) || inFlight.has(`photo:${key}`)) return;
  inFlight.add(`photo:${key}`);
  api
    .Avatar(address)
    .catch(() => "")
    .then((answer) => {
      inFlight.delete(`photo:${key}`);
      const earlier = photos.get(key)?.value ?? "";
      photos.set(key, { value: answer || earlier || "", at: Date.now() });
      notify();
    });
}

export function ensurePerson(me: string, address: string, now: number = Date.now()): Promise<Person | null> {
  const key = cacheKey(me, address);
  const entry = people.get(key);
  if (isFresh(entry, now)) return Promise.resolve(entry!.value);
  const pending = personRequests.get(key);
  if (pending) return pending;
  inFlight.add(`person:${key}`);
  const request = api
    .Person(address)
    .then((person) => {
      people.set(key, { value: person ?? null, at: Date.now() });
      return person ?? null;
    })
    .finally(() => {
      inFlight.delete(`person:${key}`);
      personRequests.delete(key);
      notify();
    });
  personRequests.set(key, request);
  return request;
}

export function resetPictureCache() {
  photos.clear();
  people.clear();
  inFlight.clear();
  personRequests.clear();
  notify();
}
