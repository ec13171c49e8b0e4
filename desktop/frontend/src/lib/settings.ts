// Fixed when the program is built; the C++ build passes its own values so both halves agree.
export const DEFAULT_SERVER_URL = process.env.NEXT_PUBLIC_ZEM_DEFAULT_SERVER_URL || "http://127.0.0.1:8025";
export const WEBMAIL_URL = process.env.NEXT_PUBLIC_ZEM_WEBMAIL_URL || "https://mail.zem.example";

export function hostOf(url: string): string {
  try {
    const host = new URL(url).host;
    return host || url;
  } catch {
    return url;
  }
}
