"use client";

import { useEffect, useSyncExternalStore } from "react";
import { readAddress } from "@/lib/address";
import { avatarColors } from "@/lib/colors";
import {
  cachedPhoto,
  ensurePhoto,
  FRESH_MS,
  photoStamp,
  picturesVersion,
  subscribePictures,
} from "@/lib/picture-cache";
import { cn } from "@/lib/utils";
import { useMe } from "./me-context";

const LETTER_OR_DIGIT = /[\p{L}\p{N}]/u;

export function avatarLetter(name: string | undefined, address: string): string {
  const read = readAddress(name || address);
  const named = read.name || read.email;
  const m = LETTER_OR_DIGIT.exec(named);
  return m ? m[0].toUpperCase() : "?";
}

export interface PersonAvatarProps {
  name?: string;
  address: string;
  size?: number;
  className?: string;
}

export function PersonAvatar({ name, address, size = 32, className }: PersonAvatarProps) {
  const me = useMe();
  const version = useSyncExternalStore(subscribePictures, picturesVersion, picturesVersion);
  const photo = cachedPhoto(me, address);

  useEffect(() => {
    ensurePhoto(me, address);
    const stamp = photoStamp(me, address);
    if (stamp === undefined) return;
    // Still on screen when the entry goes stale: ask again then.
    const timer = window.setTimeout(() => ensurePhoto(me, address), Math.max(0, stamp + FRESH_MS - Date.now()));
    return () => window.clearTimeout(timer);
  }, [me, address, version]);

  const dimension = { width: size, height: size };
  if (photo) {
    return (
      // eslint-disable-next-line @next/next/no-img-element
      <img
        src={photo}
        alt=""
        aria-hidden
        draggable={false}
        style={dimension}
        className={cn("shrink-0 rounded-full object-cover", className)}
      />
    );
  }
  const colors = avatarColors(address);
  return (
    <span
      aria-hidden
      style={{ ...dimension, background: colors.background, color: colors.letter, fontSize: size * 0.42 }}
      className={cn("inline-flex shrink-0 items-center justify-center rounded-full font-semibold", className)}
    >
      {avatarLetter(name, address)}
    </span>
  );
}
