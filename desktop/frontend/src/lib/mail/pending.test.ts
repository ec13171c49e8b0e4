// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Reminder } from "@/lib/bridge/types";
import { byRemindAt, canCancelSend, hasFailed, reminderWho, subjectOrPlaceholder } from "./pending";

const reminder = (id: string, remind_at: string): Reminder => ({
  id,
  remind_at,
  message_id: id,
  uid: 0,
  mailbox: "INBOX",
});

describe("byRemindAt", () => {
  it("orders by the time, not the text", () => {
    const list = [
      reminder("late", "2026-12-16T09:00:00Z"),
      reminder("offset", "2026-12-16T09:30:00+02:00"),
      reminder("first-tie", "2026-12-15T12:00:00Z"),
      reminder("second-tie", "2026-12-15T12:00:00.000Z"),
    ];
    expect(byRemindAt(list).map((r) => r.id)).toEqual(["first-tie", "second-tie", "offset", "late"]);
  });
});

describe("row texts", () => {
  it.each([
    ['"Ada Lovelace" <ada@x.test>', "Ada Lovelace"],
    ["ada@x.test", "ada@x.test"],
    [undefined, ""],
  ])("a reminder from %j shows %j", (from, who) => {
    expect(reminderWho({ from })).toBe(who);
  });

  it.each([
    ["Plans", "Plans"],
    ["", "(no subject)"],
    [undefined, "(no subject)"],
  ])("subject %j shows %j", (subject, shown) => {
    expect(subjectOrPlaceholder(subject)).toBe(shown);
  });

  it.each([
    ["pending", false, true],
    ["failed", true, false],
    ["sent", false, false],
    ["sending", false, false],
  ])("a %s send: failed %j, cancellable %j", (status, failed, cancellable) => {
    expect(hasFailed({ status })).toBe(failed);
    expect(canCancelSend({ status })).toBe(cancellable);
  });
});
