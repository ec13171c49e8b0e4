// Pictures shared by every avatar and card on the page.
import { api } from "./bridge/api";
import { cacheKey, FreshCache } from "./fresh-cache";

export { cacheKey, FRESH_MS } from "./fresh-cache";

const photos = new FreshCache<string>();

export const subscribePictures = photos.subscribe;
export const picturesVersion = photos.version;

export function cachedPhoto(me: string, address: string): string {
  return photos.value(cacheKey(me, address)) ?? "";
}

export function photoStamp(me: string, address: string): number | undefined {
  return photos.storedAt(cacheKey(me, address));
}

// A picture learnt elsewhere (a person record) serves the avatars of that address too.
export function storePhoto(me: string, address: string, picture: string) {
  if (picture) photos.set(cacheKey(me, address), picture);
}

export function ensurePhoto(me: string, address: string, now: number = Date.now()): void {
  if (!address) return;
  const key = cacheKey(me, address);
  // No answer keeps the picture already shown rather than blanking it.
  const load = () =>
    api
      .Avatar(address)
      .catch(() => "")
      .then((answer) => answer || (photos.value(key) ?? ""));
  void photos.ensure(key, load, now);
}

export function resetPictureCache() {
  photos.clear();
}
