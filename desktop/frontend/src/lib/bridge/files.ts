// Attachments in and out, the same call for every view whichever transport the page has.
import { api } from "./api";
import { bridge } from "./bridge";
import type { PickedAttachment } from "./types";

function chooseInPage(): Promise<File[]> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.multiple = true;
    input.addEventListener("change", () => resolve(Array.from(input.files ?? [])), { once: true });
    input.addEventListener("cancel", () => resolve([]), { once: true });
    input.click();
  });
}

// The native dialog in the window; the browser's own file chooser and an upload in serve mode.
export async function chooseAttachments(): Promise<PickedAttachment[]> {
  const b = bridge();
  if (b.mode !== "serve") return (await api.ChooseAttachments()) ?? [];
  const files = await chooseInPage();
  if (files.length === 0) return [];
  return (await b.uploadFiles<PickedAttachment[] | null>(files)) ?? [];
}

// Opens a copy with the system's own program for its type.
export function openAttachment(mailbox: string, id: string, index: number, filename: string): Promise<null> {
  return api.OpenAttachment(mailbox, id, index, filename);
}

export function openDiscussionAttachment(
  discussionId: string,
  messageId: string,
  index: number,
  filename: string,
): Promise<null> {
  return api.OpenDiscussionAttachment(discussionId, messageId, index, filename);
}

// Serve mode hands the saved file to the browser as a download; the window saved it where the user chose.
export async function saveAttachment(mailbox: string, id: string, index: number, filename: string): Promise<string> {
  const path = await api.SaveAttachment(mailbox, id, index, filename);
  if (path) offerDownload(path, filename);
  return path;
}

export async function saveDiscussionAttachment(
  discussionId: string,
  messageId: string,
  index: number,
  filename: string,
): Promise<string> {
  const path = await api.SaveDiscussionAttachment(discussionId, messageId, index, filename);
  if (path) offerDownload(path, filename);
  return path;
}

function offerDownload(path: string, filename: string) {
  const url = bridge().downloadUrl(path);
  if (!url) return;
  const a = document.createElement("a");
  a.href = url;
  a.download = filename;
  a.rel = "noopener";
  document.body.append(a);
  a.click();
  a.remove();
}
