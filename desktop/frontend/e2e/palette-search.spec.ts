import type { Page } from "@playwright/test";
import { expect, plainAccounts, seriousViolations, signedIn, test } from "./fixtures";
import { callOperation, deliverMail } from "./programs.mjs";

interface Contact {
  name: string;
  email: string;
}

function searchField(page: Page) {
  return page.getByRole("textbox", { name: "Search mail" });
}

function resultsHeading(page: Page) {
  return page.getByRole("heading", { name: /^Results for “/ });
}

async function openPalette(page: Page) {
  await page.keyboard.press("Control+k");
  const palette = page.getByRole("dialog", { name: "Command palette" });
  await expect(palette).toBeVisible();
  return palette;
}

test("the palette ranks a title prefix above a word prefix above a contains, and passes axe", async ({
  page,
  stack,
}) => {
  await signedIn(page, stack);
  const palette = await openPalette(page);
  await expect(palette.getByRole("option").first()).toBeVisible();
  expect(await seriousViolations(page)).toEqual([]);

  await palette.getByRole("combobox").fill("ar");
  const options = palette.getByRole("option");
  await expect(options.filter({ hasText: "Search mail for “ar”" })).toBeVisible();
  const titles = await options.allTextContents();
  // "Archive" starts with it, "Mark all done" has a keyword starting with it, "Calendar" merely contains it.
  const at = (title: string) => titles.findIndex((t) => t.startsWith(title));
  expect(at("Archive")).toBeGreaterThanOrEqual(0);
  expect(at("Archive")).toBeLessThan(at("Mark all done"));
  expect(at("Mark all done")).toBeLessThan(at("Calendar"));

  await page.keyboard.press("Escape");
  await expect(palette).toBeHidden();
});

test("picking a mail result in the palette opens it in the Search tab", async ({ page, stack }) => {
  const [account] = plainAccounts(stack);
  await deliverMail(stack.devUrl, stack.adminToken, {
    to: account.email,
    from: "Grace Hopper <grace@outside.example>",
    subject: "Zephyr budget review",
    body_text: "The zephyr figures are in.",
  });
  await signedIn(page, stack);
  const palette = await openPalette(page);
  await palette.getByRole("combobox").fill("zephyr");
  await palette.getByRole("option").filter({ hasText: "Zephyr budget review" }).click();

  await expect(palette).toBeHidden();
  await expect(page.getByRole("heading", { level: 2, name: "Zephyr budget review" })).toBeVisible();
  await expect(searchField(page)).toHaveValue("zephyr");
  // Back from the reader, the same results are there.
  await page.keyboard.press("Escape");
  await expect(resultsHeading(page)).toHaveText("Results for “zephyr”");
  await expect(page.getByRole("row").filter({ hasText: "Zephyr budget review" })).toBeVisible();
});

test("search with a from: suggestion, then recent searches and their removal", async ({ page, stack }) => {
  await signedIn(page, stack);
  const contacts = (await callOperation(stack.appUrl, "Contacts", ["", 5])) as Contact[];
  expect(contacts.length, "the demo account has contacts").toBeGreaterThan(0);
  const person = contacts[0];

  await page.keyboard.press("/");
  const field = searchField(page);
  await expect(field).toBeFocused();
  await field.pressSequentially(`from:${person.email.slice(0, 3)}`);
  await page.getByRole("button").filter({ hasText: person.email }).first().click();
  await expect(resultsHeading(page)).toContainText(person.email);
  const query = await field.inputValue();
  expect(query).toContain(`from:${person.email}`);
  await expect(field).not.toBeFocused();

  await page.getByRole("button", { name: "Clear" }).click();
  await expect(field).toBeFocused();
  const suggestions = page.getByRole("list", { name: "Suggestions" });
  const recent = suggestions.getByRole("listitem").filter({ hasText: query });
  await expect(recent).toBeVisible();
  await recent.getByRole("button", { name: "Remove" }).click();
  await expect(recent).toBeHidden();
  // Removing is not a search.
  await expect(resultsHeading(page)).toBeHidden();
  await expect(field).toHaveValue("");
});

test("a chip adds to the field and searches; / focuses the field and is text inside it; axe", async ({
  page,
  stack,
}) => {
  await signedIn(page, stack);
  await page.keyboard.press("/");
  const field = searchField(page);
  await expect(field).toBeFocused();

  const chips = page.getByRole("group", { name: "Search chips" }).getByRole("button");
  await expect(chips.first()).toBeVisible();
  expect(await seriousViolations(page)).toEqual([]);
  await chips.first().click();
  await expect(field).toBeFocused();
  await expect(field).not.toHaveValue("");
  const query = (await field.inputValue()).trim();
  await page.keyboard.press("Enter");
  await expect(resultsHeading(page)).toHaveText(`Results for “${query}”`);
  await expect(field).not.toBeFocused();
  expect(await seriousViolations(page)).toEqual([]);

  await page.keyboard.press("/");
  await expect(field).toBeFocused();
  await page.keyboard.press("End");
  await page.keyboard.type(" a/b");
  await expect(field).toHaveValue(`${query} a/b`);
});
