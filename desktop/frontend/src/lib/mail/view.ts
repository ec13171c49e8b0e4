import { MAILBOX } from "@/lib/bridge/generated";
import type { Source } from "@/lib/bridge/types";

// The mail views the Mail tab can show.
export type MailView =
  | { kind: "inbox" }
  | { kind: "label"; id: string; name: string }
  | { kind: "folder"; name: string }
  | { kind: "search"; query: string; title?: string }
  | { kind: "reminders" }
  | { kind: "scheduled" };

// The views that list conversations; reminders and scheduled sends have lists of their own.
export type ListedView = Extract<MailView, { kind: "inbox" | "label" | "folder" | "search" }>;

export function viewKey(view: MailView): string {
  switch (view.kind) {
    case "inbox":
      return "inbox";
    case "label":
      return `label:${view.id}`;
    case "folder":
      return `folder:${view.name}`;
    case "search":
      return `search:${view.query}`;
    case "reminders":
      return "reminders";
    case "scheduled":
      return "scheduled";
  }
}

export function viewTitle(view: MailView): string {
  switch (view.kind) {
    case "inbox":
      return "Inbox";
    case "label":
      return view.name;
    case "folder":
      return view.name === MAILBOX.inbox ? "Inbox" : view.name;
    case "search":
      return view.title || view.query;
    case "reminders":
      return "Reminders";
    case "scheduled":
      return "Scheduled";
  }
}

// The mailbox the view shows, or "" for views that gather messages from several.
export function viewMailbox(view: MailView): string {
  switch (view.kind) {
    case "inbox":
      return MAILBOX.inbox;
    case "folder":
      return view.name;
    default:
      return "";
  }
}

// Whether "Done" is offered: everywhere but in folders other than the inbox.
export function isInboxLike(view: MailView): boolean {
  return view.kind !== "folder" || view.name === MAILBOX.inbox;
}

export function listSource(view: ListedView): Source {
  switch (view.kind) {
    case "inbox":
      return { kind: "inbox" };
    case "label":
      return { kind: "label", id: view.id, name: view.name };
    case "folder":
      return { kind: "folder", name: view.name };
    case "search":
      return { kind: "search", query: view.query };
  }
}
