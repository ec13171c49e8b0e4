// @vitest-environment node
import { describe, expect, it } from "vitest";
import { isInboxLike, listSource, type MailView, viewKey, viewMailbox, viewTitle } from "./view";

describe("mail view functions", () => {
  it.each<[MailView, string, string, string, boolean]>([
    [{ kind: "inbox" }, "inbox", "Inbox", "INBOX", true],
    [{ kind: "label", id: "L7", name: "Travel" }, "label:L7", "Travel", "", true],
    [{ kind: "folder", name: "Sent" }, "folder:Sent", "Sent", "Sent", false],
    [{ kind: "folder", name: "Archive" }, "folder:Archive", "Archive", "Archive", false],
    [{ kind: "folder", name: "INBOX" }, "folder:INBOX", "Inbox", "INBOX", true],
    [{ kind: "search", query: "is:starred", title: "Starred" }, "search:is:starred", "Starred", "", true],
    [{ kind: "search", query: "from:ada" }, "search:from:ada", "from:ada", "", true],
    [{ kind: "search", query: "from:ada", title: "" }, "search:from:ada", "from:ada", "", true],
    [{ kind: "reminders" }, "reminders", "Reminders", "", true],
    [{ kind: "scheduled" }, "scheduled", "Scheduled", "", true],
  ])("%j", (view, key, title, mailbox, inboxLike) => {
    expect(viewKey(view)).toBe(key);
    expect(viewTitle(view)).toBe(title);
    expect(viewMailbox(view)).toBe(mailbox);
    expect(isInboxLike(view)).toBe(inboxLike);
  });

  it.each([
    [{ kind: "inbox" } as const, { kind: "inbox" }],
    [{ kind: "label", id: "L7", name: "Travel" } as const, { kind: "label", id: "L7", name: "Travel" }],
    [{ kind: "folder", name: "Junk" } as const, { kind: "folder", name: "Junk" }],
    [{ kind: "search", query: "is:starred", title: "Starred" } as const, { kind: "search", query: "is:starred" }],
  ])("the source of %j is %j", (view, source) => {
    expect(listSource(view)).toEqual(source);
  });
});
