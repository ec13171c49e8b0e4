import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { Reminder, ScheduledSend } from "@/lib/bridge/types";
import { renderInApp } from "@/test/app";
import { RemindersList } from "./reminders-list";
import { ScheduledList } from "./scheduled-list";

function reminder(id: string, remindAt: string, fields: Partial<Reminder> = {}): Reminder {
  return { id, remind_at: remindAt, message_id: `m-${id}`, uid: 1, mailbox: "Archive", ...fields };
}

function send(id: string, status: string, fields: Partial<ScheduledSend> = {}): ScheduledSend {
  return { id, send_at: "2031-05-02T09:00:00Z", to: `${id}@example.com`, subject: id, status, ...fields };
}

const items = (name: string) => within(screen.getByRole("list", { name })).getAllByRole("listitem");

describe("reminders list", () => {
  it("lists the soonest first, and a refused cancel is shown while the list loads again", async () => {
    let answer = [
      reminder("late", "2031-05-03T09:00:00Z", { from: "Ana <ana@example.com>", subject: "Later" }),
      reminder("soon", "2031-05-01T09:00:00Z", { from: "bo@example.com" }),
    ];
    const { fake } = await renderInApp(<RemindersList />, {
      ops: {
        Reminders: () => answer,
        CancelReminder: () => {
          throw new Error("That reminder is already gone.");
        },
      },
    });
    await waitFor(() => expect(items("Reminders")).toHaveLength(2));
    const [first, second] = items("Reminders");
    expect(first).toHaveTextContent(/^bo@example\.com\(no subject\)/);
    expect(second).toHaveTextContent(/^AnaLater/);

    answer = answer.slice(0, 1);
    fireEvent.click(within(items("Reminders")[0]).getByRole("button", { name: "Cancel reminder" }));
    expect(await screen.findByText("That reminder is already gone.")).toBeVisible();
    await waitFor(() => expect(items("Reminders")).toHaveLength(1));
    expect(fake.callsOf("CancelReminder").map((c) => c.args)).toEqual([["soon"]]);
  });

  it("says how to set one when there are none", async () => {
    await renderInApp(<RemindersList />, { ops: { Reminders: () => [] } });
    expect(await screen.findByText("No reminders")).toBeVisible();
    expect(screen.getByText("Press H on a conversation to be reminded of it later.")).toBeVisible();
  });
});

describe("scheduled list", () => {
  it("offers to cancel only what still waits, and marks failed sends", async () => {
    const { fake } = await renderInApp(<ScheduledList />, {
      ops: {
        ScheduledSends: () => [
          send("waiting", "pending"),
          send("broken", "failed", { error: "Mailbox full" }),
          send("done", "sent"),
        ],
        CancelScheduledSend: () => null,
      },
    });
    await waitFor(() => expect(items("Scheduled")).toHaveLength(3));
    const [waiting, broken, done] = items("Scheduled");
    expect(within(broken).getByText("Failed")).toBeVisible();
    expect(within(broken).getByText("Mailbox full")).toBeVisible();
    expect(within(broken).queryByRole("button", { name: "Cancel send" })).toBeNull();
    expect(within(done).queryByRole("button", { name: "Cancel send" })).toBeNull();
    expect(within(done).queryByText("Failed")).toBeNull();

    const loads = fake.callsOf("ScheduledSends").length;
    fireEvent.click(within(waiting).getByRole("button", { name: "Cancel send" }));
    await waitFor(() => expect(fake.callsOf("ScheduledSends").length).toBe(loads + 1));
    expect(fake.callsOf("CancelScheduledSend").map((c) => c.args)).toEqual([["waiting"]]);
  });
});
