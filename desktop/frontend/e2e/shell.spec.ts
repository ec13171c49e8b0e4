import { expect } from "@playwright/test";
import {
  codeAccount,
  fillFirstStep,
  openAccountMenu,
  plainAccounts,
  seriousViolations,
  signIn,
  test,
} from "./fixtures";
import { totp } from "./totp";

test("before the state arrives the window is an empty draggable area", async ({ page, stack }) => {
  let release!: () => void;
  const gate = new Promise<void>((r) => (release = r));
  await page.route("**/bridge/call/State", async (route) => {
    await gate;
    await route.continue();
  });
  await page.goto(stack.appUrl);
  const waiting = page.getByTestId("waiting");
  await expect(waiting).toBeVisible();
  await expect(waiting).toHaveClass(/\bdrag\b/);
  await expect(page.getByRole("heading")).toHaveCount(0);
  await expect(page.getByRole("button")).toHaveCount(0);
  release();
  await expect(page.getByRole("heading", { name: "Sign in" })).toBeVisible();
});

test("a wrong password shows the server's words and keeps the form", async ({ page, stack }) => {
  const [account] = plainAccounts(stack);
  await page.goto(stack.appUrl);
  await fillFirstStep(page, account.email, `${account.password}-wrong`);
  await expect(page.locator("form").getByRole("alert")).toHaveText("That address and password don’t match.");
  await expect(page.getByLabel("Email or username")).toHaveValue(account.email);
  await expect(page.getByRole("heading", { name: "Sign in" })).toBeVisible();
});

test("a server address that is not a URL is refused on the form", async ({ page, stack }) => {
  const [account] = plainAccounts(stack);
  await page.goto(stack.appUrl);
  await page.getByRole("button", { name: "Server" }).click();
  await expect(page.getByLabel("Server address")).toHaveValue(stack.devUrl);
  await page.getByLabel("Server address").fill("mail.example.com");
  await fillFirstStep(page, account.email, account.password);
  await expect(page.locator("form").getByRole("alert")).toHaveText("That server address isn’t a URL.");
  await expect(page.getByRole("heading", { name: "Sign in" })).toBeVisible();
});

test("signing in with a verification code", async ({ page, stack }) => {
  const account = codeAccount(stack);
  await page.goto(stack.appUrl);
  await fillFirstStep(page, account.email, account.password);
  await expect(page.getByRole("heading", { name: "Two-step verification" })).toBeVisible();
  const verify = page.getByRole("button", { name: "Verify" });
  await page.getByLabel("Verification code").fill("12345");
  await expect(verify).toBeDisabled();
  await page.getByLabel("Verification code").fill(totp(account.totp));
  await verify.click();
  await expect(page.getByRole("button", { name: "Account", exact: true })).toContainText(account.email);
});

test("adding, switching and signing out of accounts", async ({ page, stack }) => {
  const accounts = [...plainAccounts(stack), ...stack.accounts.filter((a) => a.totp)];
  expect(accounts.length).toBeGreaterThanOrEqual(2);
  const [first, second] = accounts;
  await page.goto(stack.appUrl);
  await signIn(page, first);
  const accountButton = page.getByRole("button", { name: "Account", exact: true });
  await expect(accountButton).toContainText(first.email);

  await openAccountMenu(page);
  await page.getByRole("menuitem", { name: "Add account" }).click();
  await expect(page.getByRole("heading", { name: "Sign in" })).toBeVisible();
  await signIn(page, second);
  await expect(accountButton).toContainText(second.email);

  await openAccountMenu(page);
  await page.getByRole("menuitem", { name: first.email }).click();
  await expect(accountButton).toContainText(first.email);

  await openAccountMenu(page);
  await page.getByRole("menuitem", { name: "Accounts…" }).click();
  const dialog = page.getByRole("dialog", { name: "Accounts" });
  await expect(dialog).toBeVisible();
  await expect(dialog.getByText(new URL(stack.devUrl).host).first()).toBeVisible();

  await dialog.getByRole("button", { name: `Sign out of ${second.email}` }).click();
  const question = page.getByRole("dialog", { name: `Sign out of ${second.email}?` });
  await expect(question).toContainText("Its mail stays on the server. You can sign in again any time.");
  await question.getByRole("button", { name: "Sign out", exact: true }).click();
  await expect(dialog.getByRole("button", { name: `Sign out of ${second.email}` })).toHaveCount(0);
  await expect(dialog.getByRole("button", { name: `Sign out of ${first.email}` })).toBeVisible();

  await dialog.getByRole("button", { name: `Sign out of ${first.email}` }).click();
  await page
    .getByRole("dialog", { name: `Sign out of ${first.email}?` })
    .getByRole("button", { name: "Sign out", exact: true })
    .click();
  await expect(page.getByRole("heading", { name: "Sign in" })).toBeVisible();
});

test("the theme follows the system's colour scheme", async ({ page, stack }) => {
  await page.emulateMedia({ colorScheme: "dark" });
  await page.goto(stack.appUrl);
  await expect(page.getByRole("heading", { name: "Sign in" })).toBeVisible();
  const html = page.locator("html");
  await expect(html).toHaveClass(/\bdark\b/);
  expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe("rgb(22, 22, 24)");
  await page.emulateMedia({ colorScheme: "light" });
  await expect(html).toHaveClass(/\blight\b/);
  expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe("rgb(255, 255, 255)");
});

test("no serious accessibility violations on the sign-in screen and the main layout", async ({ page, stack }) => {
  await page.goto(stack.appUrl);
  await expect(page.getByRole("heading", { name: "Sign in" })).toBeVisible();
  expect(await seriousViolations(page)).toEqual([]);
  await signIn(page, plainAccounts(stack)[0]);
  expect(await seriousViolations(page)).toEqual([]);
});
