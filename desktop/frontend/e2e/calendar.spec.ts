import type { Page } from "@playwright/test";
import { expect, plainAccounts, seriousViolations, signIn, type Stack, test } from "./fixtures";
import { callOperation } from "./programs.mjs";

async function openCalendar(page: Page, stack: Stack) {
  await page.goto(stack.appUrl);
  await signIn(page, plainAccounts(stack)[0]);
  await page.getByRole("tab", { name: /^Calendar/ }).click();
  await expect(page.getByRole("region", { name: "Calendar" })).toBeVisible();
}

test("the week pages forward and back inside the loaded range without loading again", async ({ page, stack }) => {
  const loads: string[] = [];
  page.on("request", (r) => {
    if (r.url().endsWith("/bridge/call/Events")) loads.push(r.url());
  });
  await openCalendar(page, stack);
  const grid = page.getByRole("region", { name: "Calendar" });
  await expect(grid.getByRole("button", { name: /Team stand-up/ }).first()).toBeVisible();
  expect(loads).toHaveLength(1);

  const heading = page.getByRole("heading", { level: 1 });
  const firstTitle = await heading.textContent();
  await page.getByRole("button", { name: "Forward" }).click();
  await page.getByRole("button", { name: "Back" }).click();
  await expect(heading).toHaveText(firstTitle!);
  await page.keyboard.press("d");
  await expect(page.getByRole("button", { name: "Day", exact: true })).toHaveAttribute("aria-pressed", "true");
  await page.keyboard.press("w");
  await expect(page.getByRole("button", { name: "Week", exact: true })).toHaveAttribute("aria-pressed", "true");
  await expect(grid.getByRole("button", { name: /Team stand-up/ }).first()).toBeVisible();
  expect(loads).toHaveLength(1);
});

test("the calendar waits behind the Mail tab out of reach and comes back at today and a week", async ({
  page,
  stack,
}) => {
  const loads: string[] = [];
  page.on("request", (r) => {
    if (r.url().endsWith("/bridge/call/Events")) loads.push(r.url());
  });
  await openCalendar(page, stack);
  const heading = page.getByRole("heading", { level: 1 });
  const weekTitle = await heading.textContent();
  const picker = page.getByLabel("Month", { exact: true });
  const pickerMonth = await picker.textContent();
  await page.keyboard.press("d");
  for (let i = 0; i < 40; i++) await page.keyboard.press("j");
  await page.getByRole("button", { name: "Next month" }).click();
  await expect(heading).not.toHaveText(weekTitle!);
  await expect(picker).not.toHaveText(pickerMonth!);

  await page.keyboard.press("Control+1");
  await expect(page.getByRole("region", { name: "Calendar" })).toHaveCount(0);
  await expect(page.getByRole("button", { name: "Today" })).toHaveCount(0);
  // The calendar's keys are off behind the Mail tab.
  await page.keyboard.press("d");
  const before = loads.length;

  await page.keyboard.press("Control+2");
  await expect(page.getByRole("button", { name: "Week", exact: true })).toHaveAttribute("aria-pressed", "true");
  await expect(heading).toHaveText(weekTitle!);
  await expect(picker).toHaveText(pickerMonth!);
  await expect(
    page
      .getByRole("region", { name: "Calendar" })
      .getByRole("button", { name: /Team stand-up/ })
      .first(),
  ).toBeVisible();
  await expect.poll(() => loads.length).toBe(before + 1);
});

test("an event is created with an invitee and a meeting link, edited and deleted", async ({ page, stack }) => {
  const [, colleague] = plainAccounts(stack);
  await openCalendar(page, stack);
  await page.getByRole("button", { name: "New event", exact: true }).click();
  const editor = page.getByRole("dialog", { name: "New event" });
  await expect(editor.getByLabel("Title")).toBeFocused();
  await editor.getByLabel("Title").fill("Budget sync");
  await editor.getByRole("combobox", { name: "Invitees" }).pressSequentially(`${colleague.email},`);
  await expect(editor.getByText("Invitations are emailed when you add the event.")).toBeVisible();
  await editor.getByRole("button", { name: "Add Vask call" }).click();
  await expect(editor.getByText("Vask meeting", { exact: true })).toBeVisible();
  expect(await seriousViolations(page)).toEqual([]);
  await editor.getByRole("button", { name: "Add event" }).click();
  await expect(editor).toBeHidden();

  // The server keeps the meeting's join line in the event's notes.
  const from = new Date(Date.now() - 40 * 86400_000).toISOString();
  const to = new Date(Date.now() + 40 * 86400_000).toISOString();
  const stored = (await callOperation(stack.appUrl, "Events", [from, to])) as {
    title: string;
    location: string;
    description: string;
  }[];
  const created = stored.find((e) => e.title === "Budget sync");
  expect(created?.description).toContain(`Join with Vask: ${created?.location}`);

  const chip = page.getByRole("button", { name: /Budget sync/ });
  await chip.click();
  let details = page.getByRole("dialog");
  await expect(details.getByRole("button", { name: "Join Vask meeting" })).toBeVisible();
  await expect(details.getByText("Guests")).toBeVisible();
  await expect(details.getByRole("button", { name: "Edit", exact: true })).toBeEnabled();
  await page.keyboard.press("e");
  const edit = page.getByRole("dialog", { name: "Edit event" });
  await edit.getByLabel("Title").fill("Budget review");
  await edit.getByRole("combobox", { name: "Invitees" }).pressSequentially("pat@example.com,");
  await expect(
    edit.getByText(
      "Guests added now are put on the event but not emailed: invitations go out only when an event is created.",
    ),
  ).toBeVisible();
  await edit.getByRole("button", { name: "Remove location" }).click();
  await edit.getByRole("button", { name: "Save" }).click();
  await expect(edit).toBeHidden();
  await expect(page.getByRole("status")).toHaveText(
    "Saved, but the server can’t clear a location or notes yet, so the old ones are still there.",
  );

  await page.getByRole("button", { name: /Budget review/ }).click();
  details = page.getByRole("dialog");
  await details.getByRole("button", { name: "Delete event" }).click();
  await details.getByRole("button", { name: "Delete", exact: true }).click();
  await expect(details).toBeHidden();
  await expect(page.getByRole("button", { name: /Budget review/ })).toHaveCount(0);
});

test("the week view has no serious accessibility violations", async ({ page, stack }) => {
  await openCalendar(page, stack);
  await expect(page.getByRole("button", { name: /Team stand-up/ }).first()).toBeVisible();
  expect(await seriousViolations(page)).toEqual([]);
});
