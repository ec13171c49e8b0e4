import type { Page } from "@playwright/test";
import { expect, openAccountMenu, plainAccounts, seriousViolations, signIn, test } from "./fixtures";
import { callOperation, deliverMail } from "./programs.mjs";

function strip(page: Page) {
  return page.getByRole("list", { name: "Team comments" });
}

function panel(page: Page) {
  return page.getByRole("region", { name: "Team comments" });
}

async function post(page: Page, box: ReturnType<Page["getByRole"]>, text: string) {
  await box.fill(text);
  await box.press("Meta+Enter");
  await expect(panel(page).getByRole("listitem").filter({ hasText: text })).toBeVisible();
}

test("a discussion started with a mention reaches the colleague, who comments, edits, deletes and leaves; done from the strip", async ({
  page,
  stack,
}) => {
  const accounts = [...plainAccounts(stack), ...stack.accounts.filter((a) => a.totp)];
  expect(accounts.length).toBeGreaterThanOrEqual(2);
  const [owner, colleague] = accounts;
  const subject = "Quarterly budget review";
  await deliverMail(stack.devUrl, stack.adminToken, {
    to: owner.email,
    from: "Finance <finance@example.com>",
    subject,
    body_text: "The figures are attached in spirit.",
  });

  await page.goto(stack.appUrl);
  await signIn(page, owner);
  await page.getByRole("row").filter({ hasText: subject }).first().click();
  await expect(page.getByRole("heading", { level: 2, name: subject })).toBeVisible();

  // While it suggests people the box is a combobox, so it is found by its id.
  await expect(page.getByRole("textbox", { name: "Discuss with your team… @ to mention someone" })).toBeVisible();
  const start = page.locator("#team-comment-box");
  await start.click();
  await start.pressSequentially(`Can you check this @${colleague.email.slice(0, 4)}`);
  const people = page.getByRole("listbox", { name: "People to mention" });
  await expect(people.getByRole("option").first()).toBeVisible();
  await expect(people).not.toContainText(owner.email);
  await start.press("Enter");
  await expect(people).toHaveCount(0);
  await start.press("Meta+Enter");
  await expect(panel(page)).toContainText("Team comments · only visible to you and ");
  await expect(panel(page).getByRole("listitem").first()).toContainText("Can you check this @");

  await openAccountMenu(page);
  await page.getByRole("menuitem", { name: "Add account" }).click();
  await signIn(page, colleague);
  await strip(page).getByText(subject).click();
  const view = page.getByRole("region", { name: "Discussion" });
  await expect(view.getByText("’s thread, shared with you")).toBeVisible();
  await expect(view.getByText("The figures are attached in spirit.")).toBeVisible();
  expect(await seriousViolations(page)).toEqual([]);

  const reply = view.getByRole("textbox", { name: "Reply to your team… @ to bring someone in" });
  await post(page, reply, "Looks fine");
  const mine = panel(page).getByRole("listitem").filter({ hasText: "Looks fine" });
  await mine.getByRole("button", { name: "Edit" }).click();
  await panel(page).getByRole("textbox", { name: "Edit your comment" }).fill("Looks fine to me");
  await panel(page).getByRole("button", { name: "Save" }).click();
  await expect(panel(page).getByRole("listitem").filter({ hasText: "Looks fine to me" })).toContainText("· edited");

  await post(page, reply, "Posted by mistake");
  await panel(page)
    .getByRole("listitem")
    .filter({ hasText: "Posted by mistake" })
    .getByRole("button", { name: "Delete" })
    .click();
  await expect(panel(page).getByText("Posted by mistake")).toHaveCount(0);

  await panel(page).getByRole("button", { name: "Leave" }).click();
  await expect(page.getByText("Left the discussion")).toBeVisible();
  await expect(view).toHaveCount(0);

  await openAccountMenu(page);
  await page.getByRole("menuitem", { name: owner.email }).click();
  const entry = strip(page).getByRole("listitem").filter({ hasText: subject });
  await expect(entry).toContainText("Looks fine to me");

  // A comment made elsewhere reaches the open view through the server's update.
  await entry.click();
  await expect(view.getByText("Your thread, shared with the people in this discussion")).toBeVisible();
  const [summary] = (await callOperation(stack.appUrl, "Discussions")) as { id: string }[];
  await callOperation(stack.appUrl, "Comment", [summary.id, "Written in another window", []]);
  await expect(panel(page).getByText("Written in another window")).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(view).toHaveCount(0);

  await entry.hover();
  await entry.getByRole("button", { name: "Done" }).click();
  await expect(strip(page).getByRole("listitem").filter({ hasText: subject })).toHaveCount(0);
});
