import { api } from "@/lib/bridge/api";
import { errorText } from "@/lib/errors";

// Addresses leave the page for the system's handler; a refusal is told as a notice.
export function openUrl(url: string, show: (message: string) => void) {
  api.OpenURL(url).catch((err: unknown) => show(errorText(err)));
}
